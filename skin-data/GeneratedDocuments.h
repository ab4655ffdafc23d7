#pragma once

#include "skin-data/DocumentWriter.h"
#include "skin-data/FontFaces.h"
#include "skin-data/Languages.h"
#include "skin-data/SkinLayout.h"
#include "skin-data/TextTable.h"

#include <QMap>

namespace skindata {

// Where a window's pictures live: the resolution folder or the popups' folder.
enum class PictureFolder { Resolution, PopDlg };

// The pictures that a skins-document section names, by key ("MASK", "NORMAL", ...).
struct PictureSet {
  QString section;
  PictureFolder folder;
  QList<QPair<QString, QString>> files;  // key, file name
};

// Addresses the main program reads from its strings document.
struct SkinLinks {
  QString catalog;     // "DeviceInfoList.csv"
  QString updateInfo;  // "DownloadInfo.csv"
  QString store, update, registerPage, home;
};

inline constexpr const char* kFontCondensed = "HeroicCondensed-Medium.otf";
inline constexpr const char* kFontCondensedBold = "HeroicCondensed-Bold.otf";
inline constexpr const char* kFontBody = "NotoSans-Regular_3.ttf";
inline constexpr const char* kFontSlab = "PreloSlab-Bold_0.otf";
inline constexpr const char* kUninstallList = "uninsTarvik Wenlo.dat";

// Builds the documents of the main program, the installer and the uninstaller.
class SkinDocuments {
 public:
  SkinDocuments(const TextTable& texts, const FontFaces& faces, SkinLinks links, QString version);

  static QList<PictureSet> AppPictures();
  static QList<PictureSet> SetupPictures();

  QList<XmlSection> AppSkins() const;
  QList<XmlSection> AppStrings(const Language& language) const;
  QList<XmlSection> AppButtons(const Language& language, const Resolution& resolution) const;

  QList<XmlSection> SetupSkins() const;
  QList<XmlSection> SetupStrings(const Language& language) const;
  QList<XmlSection> SetupButtons(const Language& language, const Resolution& resolution) const;

  QList<IniSection> UninstallList(const Language& language) const;

  // The font height of a button's caption in a language: the layout's, made smaller
  // (to no less than 70 % of it) until the caption leaves its margins free.
  int CaptionSize(const SkinEntry& entry, const QString& caption, const Language& language,
                  double scale) const;

 private:
  XmlSection TextSection(const QString& document, const QString& section, const Language& language) const;
  XmlSection ButtonSection(const QString& document, const SkinWindow& window, const Language& language,
                           double scale) const;
  XmlEntry ButtonEntry(const QString& document, const QString& section, const SkinEntry& entry,
                       const Language& language, double scale) const;
  const TextTable& m_texts;
  const FontFaces& m_faces;
  SkinLinks m_links;
  QString m_version;
};

}  // namespace skindata
