// Reads the generated default skin the way the programs read it and checks that it
// holds everything they look up, in every language and resolution.

#include "common/IniFile.h"
#include "skin/SkinFolders.h"
#include "skin/SkinKeys.h"
#include "skin/SkinLookup.h"
#include "skin/SkinRect.h"
#include "xml/XmlTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QRawFont>
#include <QRect>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>

// Skin keys in failure messages.
std::ostream& operator<<(std::ostream& out, QStringView text) { return out << text.toString().toStdString(); }

namespace {

// Both overloads yield a QString, so Latin-1 literals and key views can be joined, compared and
// passed wherever a QString is wanted.
QString L(const char* text) { return QString::fromLatin1(text); }
QString L(QStringView text) { return text.toString(); }

// Every tested path starts at a folder named by an environment variable. The appended slash lets
// file names be joined straight on.
QString Folder(const char* variable) { return qEnvironmentVariable(variable) + '/'; }
QString ProgramSkin() { return Folder("TARVIK_SKIN_DIR") + "program/"; }
QString SetupSkin() { return Folder("TARVIK_SKIN_DIR") + "setup/"; }

// The three resolution folders, as the programs choose them.
const QStringList& ResolutionFolders() {
  // Built on first use. The arguments rise, and DeviceRowsGrowWithTheWindow expects each folder's
  // sizes to exceed those of the folder before it, so this order must be kept.
  static const QStringList kFolders{ResolutionFolder(1366), ResolutionFolder(1920), ResolutionFolder(1921)};
  return kFolders;
}

// The language folders, and "" for the program folder itself (no language word).
QStringList LanguageFolders(bool withProgramFolder) {
  QStringList folders;
  // Indexes 0 to 16. LanguagesDifferFromEnglish treats index 0 as the English baseline that the
  // other sixteen are compared with.
  for (int index = 0; index < 17; ++index) {
    folders.append(LanguageFolder(index));
  }
  if (withProgramFolder) {
    folders.append(QString());
  }
  return folders;
}

// Reading and parsing both use EXPECT, so a failure is recorded with the path and the parser's
// status. The tree is still returned, and the calling test carries on with its lookups.
std::unique_ptr<XmlTree> Load(const QString& path) {
  auto tree = std::make_unique<XmlTree>();
  EXPECT_TRUE(tree->ReadTextFile(path)) << path.toStdString();
  EXPECT_TRUE(tree->ParseText()) << path.toStdString() << ": " << tree->Status().toStdString();
  return tree;
}

bool HasEntry(XmlTree& tree, QStringView section, QStringView key) {
  // Rewinding first makes the answer independent of where an earlier lookup left the tree. The key
  // is then searched only among the children of the section found.
  tree.Rewind();
  if (!tree.NextChild(section)) {
    return false;
  }
  tree.EnterChild();
  return tree.NextChild(key);
}

QRect RectOf(XmlTree& buttons, QStringView section, QStringView key) {
  // Right and bottom are taken as one past the last pixel, while QRect's corners are inclusive,
  // hence the minus one. For example, left 10 and right 110 give a QRect of width 100 whose
  // right() is 109.
  const SkinRect r = ParseSkinRect(SkinText(buttons, section, key));
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// An unreadable or missing file gives an invalid QSize, which equals no real picture size, so
// every comparison built on this fails for such a file.
QSize PictureSize(const QString& path) { return QImageReader(path).size(); }

// What a program needs of an entry.
enum class Need { Present, Text, Number, Address, Placeholder };

// One entry that a program looks up, with the check its text must pass. The views point at
// constants and literals that live as long as the tables do.
struct Requirement {
  QStringView section;
  QStringView key;
  Need need;
};

// Builds "path: SECTION/KEY" for every message. A missing entry stops only this helper, through
// ASSERT_TRUE, so the caller goes on with the next requirement. Number relies on toInt's ok flag:
// "12" passes, while "12px" and "" fail. Address checks only the prefix, and Placeholder checks
// only that "%d" survived translation.
void CheckEntry(XmlTree& tree, const QString& where, const Requirement& requirement) {
  const QString section = L(requirement.section);
  const QString key = L(requirement.key);
  const std::string place = (where + ": " + section + "/" + key).toStdString();
  ASSERT_TRUE(HasEntry(tree, section, key)) << place << " is missing";
  const QString text = SkinText(tree, section, key);
  bool number = false;
  switch (requirement.need) {
    case Need::Present:
      break;
    case Need::Text:
      // trimmed() makes a text made only of blanks count as empty.
      EXPECT_FALSE(text.trimmed().isEmpty()) << place << " is empty";
      break;
    case Need::Number:
      text.toInt(&number);
      EXPECT_TRUE(number) << place << " is not a number: " << text.toStdString();
      break;
    case Need::Address:
      EXPECT_TRUE(text.startsWith("http://")) << place << " is no address: " << text.toStdString();
      break;
    case Need::Placeholder:
      EXPECT_TRUE(text.contains("%d")) << place << " lost its %d: " << text.toStdString();
      break;
  }
}

// Every text key the main program and the tray program read from Strings.xml.
const Requirement kProgramStrings[] = {
    {skinkey::kSectionGlobal, skinkey::kFont, Need::Text},
    {skinkey::kSectionGlobal, skinkey::kFontSize, Need::Number},
    {skinkey::kSectionMain, skinkey::kCsvLink, Need::Address},
    {skinkey::kSectionMain, skinkey::kCsvUpdateLink, Need::Address},
    {skinkey::kSectionMain, skinkey::kStrTkStore, Need::Address},
    {skinkey::kSectionMain, skinkey::kStrUpdate, Need::Address},
    {skinkey::kSectionMain, skinkey::kStrRegister, Need::Address},
    {skinkey::kSectionMain, skinkey::kStrTarvik, Need::Address},
    {skinkey::kSectionMain, skinkey::kStrNoDevice, Need::Text},
    {skinkey::kSectionMain, skinkey::kButtonMin, Need::Present},
    {skinkey::kSectionMain, skinkey::kButtonClose, Need::Present},
    {skinkey::kSectionMain, skinkey::kButtonSetting, Need::Text},
    {skinkey::kSectionMain, skinkey::kButtonStore, Need::Text},
    {skinkey::kSectionFuncList, skinkey::kSwVersion, Need::Text},
    {skinkey::kSectionFuncList, skinkey::kUpdate, Need::Text},
    {skinkey::kSectionFuncList, skinkey::kRegister, Need::Text},
    {skinkey::kSectionFuncList, skinkey::kVisit, Need::Text},
    {skinkey::kSectionFuncList, skinkey::kLanguage, Need::Present},
    {skinkey::kSectionFuncList, skinkey::kQuit, Need::Text},
    {skinkey::kSectionDeviceList, skinkey::kButtonInstall, Need::Text},
    {skinkey::kSectionDeviceList, skinkey::kButtonStart, Need::Text},
    {skinkey::kSectionDeviceList, skinkey::kButtonUpdate, Need::Text},
    {skinkey::kSectionDeviceList, skinkey::kButtonUninstall, Need::Text},
    {skinkey::kSectionDeviceList, skinkey::kButtonFwUpdate, Need::Text},
    {skinkey::kSectionDeviceList, skinkey::kButtonDownloadAgain, Need::Text},
    {skinkey::kSectionDeviceList, skinkey::kButtonAbort, Need::Text},
    {skinkey::kSectionDeviceList, skinkey::kButtonDownloadFail, Need::Text},
    {skinkey::kSectionDeviceList, skinkey::kButtonDownloadProcess, Need::Text},
    {skinkey::kSectionDeviceList, skinkey::kStrLinkRect, Need::Text},
    {skinkey::kSectionWarnDlg, skinkey::kButtonOk, Need::Text},
    {skinkey::kSectionWarnDlg, skinkey::kButtonCancel, Need::Text},
    {skinkey::kSectionWarnDlg, skinkey::kButtonClose, Need::Present},
    {skinkey::kSectionWarnDlgOk, skinkey::kButtonOk, Need::Text},
    {skinkey::kSectionWarnDlgOk, skinkey::kButtonClose, Need::Present},
    {skinkey::kSectionDownloadErrorDlg, skinkey::kStrTitle, Need::Text},
    {skinkey::kSectionDownloadErrorDlg, skinkey::kStrWarn, Need::Text},
    {skinkey::kSectionDownloadErrorDlg, skinkey::kStrWarnId, Need::Placeholder},
    {skinkey::kSectionInfoDlg, skinkey::kStrTitle, Need::Text},
    {skinkey::kSectionInfoDlg, skinkey::kStrWarn, Need::Text},
    {skinkey::kSectionFwUpdates, skinkey::kStrTitle, Need::Text},
    {skinkey::kSectionFwUpdates, skinkey::kStrWarn, Need::Text},
    {skinkey::kSectionNoFile, skinkey::kStrTitle, Need::Text},
    {skinkey::kSectionNoFile, skinkey::kStrWarn, Need::Text},
    {skinkey::kSectionGlimmet, skinkey::kName, Need::Text},
    {skinkey::kSectionGlimmet, skinkey::kExit, Need::Text},
};

// Every key the installer reads from its Strings.xml.
const Requirement kSetupStrings[] = {
    {skinkey::kSectionGlobal, skinkey::kFont, Need::Text},
    {skinkey::kSectionMain, u"STEP1", Need::Text},
    {skinkey::kSectionMain, u"STEP2", Need::Text},
    {skinkey::kSectionMain, u"STEP3", Need::Text},
    {skinkey::kSectionMain, u"STEP4", Need::Text},
    {skinkey::kSectionMain, skinkey::kButtonNext, Need::Text},
    {skinkey::kSectionMain, skinkey::kButtonQuit, Need::Text},
    {skinkey::kSectionMain, skinkey::kButtonSel, Need::Present},
    {skinkey::kSectionMain, skinkey::kTextWelcome, Need::Text},
    {skinkey::kSectionMain, u"TEXT_CONTENT1", Need::Text},
    {skinkey::kSectionMain, u"TEXT_CONTENT2", Need::Text},
    {skinkey::kSectionMain, u"TEXT_CONTENT3", Need::Text},
    {skinkey::kSectionMain, skinkey::kTextSel, Need::Text},
    {skinkey::kSectionFolder, skinkey::kButtonBack, Need::Text},
    {skinkey::kSectionFolder, skinkey::kButtonBrowse, Need::Text},
    {skinkey::kSectionFolder, skinkey::kButtonPath, Need::Present},
    {skinkey::kSectionFolder, skinkey::kTextDestination, Need::Text},
    {skinkey::kSectionFolder, u"TEXT_CONTENT1", Need::Text},
    {skinkey::kSectionFolder, u"TEXT_CONTENT2", Need::Text},
    {skinkey::kSectionInstall, skinkey::kTextInstallation, Need::Text},
    {skinkey::kSectionInstall, u"TEXT_CONTENT1", Need::Text},
    {skinkey::kSectionFinish, skinkey::kButtonDone, Need::Text},
    {skinkey::kSectionFinish, skinkey::kTextReady, Need::Text},
    {skinkey::kSectionFinish, u"TEXT_CONTENT1", Need::Text},
    {skinkey::kSectionLanguage, u"ENGLISH", Need::Text},
    {skinkey::kSectionLanguage, u"FRENCH", Need::Text},
    {skinkey::kSectionLanguage, u"GERMAN", Need::Text},
    {skinkey::kSectionLanguage, u"ITALIAN", Need::Text},
    {skinkey::kSectionLanguage, u"JAPANESE", Need::Text},
    {skinkey::kSectionLanguage, u"KOREAN", Need::Text},
    {skinkey::kSectionLanguage, u"PORTUGUESE", Need::Text},
    {skinkey::kSectionLanguage, u"PORTUGUESE_BRAZIL", Need::Text},
    {skinkey::kSectionLanguage, u"RUSSIAN", Need::Text},
    {skinkey::kSectionLanguage, u"SIMPLIFIED_CHINESE", Need::Text},
    {skinkey::kSectionLanguage, u"SPANISH", Need::Text},
    {skinkey::kSectionLanguage, u"TRADITIONAL_CHINESE", Need::Text},
    {skinkey::kSectionLanguage, u"THAILAND", Need::Text},
    {skinkey::kSectionLanguage, u"MALAYSIA", Need::Text},
    {skinkey::kSectionLanguage, u"INDONESIA", Need::Text},
    {skinkey::kSectionLanguage, u"VIET_NAM", Need::Text},
    {skinkey::kSectionLanguage, u"SWEDISH", Need::Text},
};

// A window of the skin: its section in Skins.xml (whose NORMAL picture gives its
// size) and the position entries of Buttons.xml that must lie inside it.
struct WindowControls {
  // Differs from section for the four dialogs at the end of ProgramWindows. They take their size
  // from WarnDlg's picture but keep their own places in Buttons.xml.
  QStringView window;        // section in Skins.xml
  QStringView section;       // section in Buttons.xml
  bool popup;                // pictures in Skins/PopDlg/<resolution>/ rather than the resolution folder
  // In the program windows, only keys starting with BUTTON_ are also tested for overlap. The
  // installer test checks every key.
  QList<QStringView> keys;   // position entries
  QList<QStringView> fonts;  // entries that must name a font and its size
};

// Built once on first use. kListSubMode and kStrLinkRect appear among fonts but not among keys, so
// this table asks only for their fonts. The link caption's place is checked against its row in
// ListsFitTheirRowsAndPictures.
const QList<WindowControls>& ProgramWindows() {
  static const QList<WindowControls> kWindows{
      {skinkey::kSectionMain,
       skinkey::kSectionMain,
       false,
       {skinkey::kPicSetting, skinkey::kPicStore, skinkey::kStrNoDevice, skinkey::kButtonMin,
        skinkey::kButtonClose, skinkey::kButtonSetting, skinkey::kButtonStore},
       {skinkey::kStrNoDevice, skinkey::kButtonSetting, skinkey::kButtonStore, skinkey::kListSubMode}},
      {skinkey::kSectionDeviceList,
       skinkey::kSectionDeviceList,
       false,
       {skinkey::kSliderProgress, skinkey::kButtonInstall, skinkey::kButtonStart, skinkey::kButtonUpdate,
        skinkey::kButtonUninstall, skinkey::kButtonFwUpdate, skinkey::kButtonDownloadAgain,
        skinkey::kButtonAbort, skinkey::kButtonDownloadFail, skinkey::kButtonDownloadProcess,
        skinkey::kPicBigDevRect, skinkey::kListLedMode},
       {skinkey::kButtonInstall, skinkey::kButtonStart, skinkey::kButtonUpdate, skinkey::kButtonUninstall,
        skinkey::kButtonFwUpdate, skinkey::kButtonDownloadAgain, skinkey::kButtonAbort,
        skinkey::kButtonDownloadFail, skinkey::kButtonDownloadProcess, skinkey::kListLedMode,
        skinkey::kStrLinkRect}},
      {skinkey::kSectionWarnDlg,
       skinkey::kSectionWarnDlg,
       true,
       {skinkey::kButtonOk, skinkey::kButtonCancel, skinkey::kButtonClose},
       {skinkey::kButtonOk, skinkey::kButtonCancel}},
      {skinkey::kSectionWarnDlgOk,
       skinkey::kSectionWarnDlgOk,
       true,
       {skinkey::kButtonOk, skinkey::kButtonClose},
       {skinkey::kButtonOk}},
      {skinkey::kSectionWarnDlg,
       skinkey::kSectionDownloadErrorDlg,
       true,
       {skinkey::kStrTitle, skinkey::kStrWarn},
       {skinkey::kStrTitle, skinkey::kStrWarn}},
      {skinkey::kSectionWarnDlg,
       skinkey::kSectionInfoDlg,
       true,
       {skinkey::kStrTitle, skinkey::kStrWarn},
       {skinkey::kStrTitle, skinkey::kStrWarn}},
      {skinkey::kSectionWarnDlg,
       skinkey::kSectionFwUpdates,
       true,
       {skinkey::kStrTitle, skinkey::kStrWarn},
       {skinkey::kStrTitle, skinkey::kStrWarn}},
      {skinkey::kSectionWarnDlg,
       skinkey::kSectionNoFile,
       true,
       {skinkey::kStrTitle, skinkey::kStrWarn},
       {skinkey::kStrTitle, skinkey::kStrWarn}},
  };
  return kWindows;
}

// Built once on first use. Main must stay first: the installer test gathers the keys that every
// step shows while walking Main, then adds them to each later step. kButtonProgress is in keys
// only, so it is placed and checked for overlap but gets no font or caption check.
const QList<WindowControls>& SetupWindows() {
  static const QList<WindowControls> kWindows{
      {skinkey::kSectionMain,
       skinkey::kSectionMain,
       false,
       {u"STEP1", u"STEP2", u"STEP3", u"STEP4", skinkey::kButtonNext, skinkey::kButtonQuit,
        skinkey::kButtonSel, skinkey::kTextWelcome, u"TEXT_CONTENT1", u"TEXT_CONTENT2", u"TEXT_CONTENT3",
        skinkey::kTextSel},
       {u"STEP1", u"STEP2", u"STEP3", u"STEP4", skinkey::kButtonNext, skinkey::kButtonQuit,
        skinkey::kButtonSel, skinkey::kTextWelcome, u"TEXT_CONTENT1", u"TEXT_CONTENT2", u"TEXT_CONTENT3",
        skinkey::kTextSel}},
      {skinkey::kSectionFolder,
       skinkey::kSectionFolder,
       false,
       {skinkey::kButtonBack, skinkey::kButtonBrowse, skinkey::kButtonPath, skinkey::kTextDestination,
        u"TEXT_CONTENT1", u"TEXT_CONTENT2"},
       {skinkey::kButtonBack, skinkey::kButtonBrowse, skinkey::kButtonPath, skinkey::kTextDestination,
        u"TEXT_CONTENT1", u"TEXT_CONTENT2"}},
      {skinkey::kSectionInstall,
       skinkey::kSectionInstall,
       false,
       {skinkey::kTextInstallation, u"TEXT_CONTENT1", skinkey::kButtonProgress},
       {skinkey::kTextInstallation, u"TEXT_CONTENT1"}},
      {skinkey::kSectionFinish,
       skinkey::kSectionFinish,
       false,
       {skinkey::kButtonDone, skinkey::kTextReady, u"TEXT_CONTENT1"},
       {skinkey::kButtonDone, skinkey::kTextReady, u"TEXT_CONTENT1"}},
  };
  return kWindows;
}

// The largest window each resolution folder may hold: the work area of the
// smallest screen that picks the folder (a task bar of 40 pixels taken off).
QSize LargestWindow(const QString& resolution) {
  // The last folder, and any name not matched above, share the largest bound.
  if (resolution == "960x540/") return {1366, 728};
  if (resolution == "1366x768/") return {1440, 860};
  return {2560, 1400};
}

// Where the programs find a window's pictures at a resolution: the popups in their
// own resolution folder below PopDlg.
QString PictureFolder(const QString& skinFolder, const QString& resolution, bool popup) {
  // For example, skin folder "P/", resolution "1366x768/" and popup true give
  // "P/Skins/PopDlg/1366x768/". With popup false the PopDlg part drops out.
  return skinFolder + "Skins/" + (popup ? QStringLiteral("PopDlg/") : QString()) + resolution;
}

// Registers the program folder's fonts once, as the programs do at start.
void AddSkinFonts() {
  // The static initialiser runs the lambda once per process, so every test may call this. A file
  // that fails to register is not reported here; it shows later as a missing family or a wrong
  // face in the font tests.
  static const bool kAdded = [] {
    for (const char* name :
         {"HeroicCondensed-Medium.otf", "HeroicCondensed-Bold.otf", "NotoSans-Regular_3.ttf"}) {
      QFontDatabase::addApplicationFont(ProgramSkin() + "Fonts/" + name);
    }
    QFontDatabase::addApplicationFont(SetupSkin() + "Fonts/PreloSlab-Bold_0.otf");
    return true;
  }();
  (void)kAdded;
}

QFont FontOf(XmlTree& buttons, QStringView section, QStringView key) {
  // Family, pixel size and weight come from the entry's attributes. A size that is not a number
  // becomes toInt's 0.
  QFont font(SkinAttribute(buttons, section, key, skinkey::kAttrFont));
  font.setPixelSize(SkinAttribute(buttons, section, key, skinkey::kAttrSize).toInt());
  const QString weight = SkinAttribute(buttons, section, key, skinkey::kAttrWeight);
  // An empty weight stands for 400. Otherwise the number is used as it stands on Qt's 100 to 900
  // scale, so 700 is bold and 400 is normal.
  font.setWeight(QFont::Weight(weight.isEmpty() ? 400 : weight.toInt()));
  return font;
}

// Characters a face must draw itself: everything but blanks and plain ASCII, which
// every system font has.
QString MissingGlyphs(const QString& family, const QString& text) {
  // The family is resolved to an actual font at 20 pixels and its coverage is tested. Each missing
  // character is reported once, in order of first appearance: for "ééa" with no é the result is
  // "é", and the ASCII a is never tested.
  QFont font(family);
  font.setPixelSize(20);
  const QRawFont raw = QRawFont::fromFont(font);
  QString missing;
  for (const QChar c : text) {
    // A face that lacks only the punctuation marks listed here still passes.
    if (c.unicode() < 0x80 || c.isSpace() || QStringLiteral("…“”「」«»　（）").contains(c)) {
      continue;
    }
    if (!raw.supportsCharacter(c) && !missing.contains(c)) {
      missing += c;
    }
  }
  return missing;
}

// Buttons of one window must not cover each other; the two download-state
// captions share one place because only one of them is ever shown.
void ExpectNoOverlap(const QList<QPair<QString, QRect>>& buttons, const std::string& where) {
  // Each unordered pair is compared once, b starting after a. The exemption needs both names to be
  // the two download captions, so either of them still must not cover any other button. Because
  // RectOf makes right and bottom inclusive, places that only meet at an edge, one ending at 100
  // and the next starting at 100, do not count as covering.
  for (int a = 0; a < buttons.size(); ++a) {
    for (int b = a + 1; b < buttons.size(); ++b) {
      const QStringList shared{skinkey::kButtonDownloadFail.toString(),
                               skinkey::kButtonDownloadProcess.toString()};
      const bool sharedPlace = shared.contains(buttons[a].first) && shared.contains(buttons[b].first);
      EXPECT_TRUE(sharedPlace || !buttons[a].second.intersects(buttons[b].second))
          << where << ": " << buttons[a].first.toStdString() << " covers " << buttons[b].first.toStdString();
    }
  }
}

}  // namespace

// The program folder's own Strings.xml is checked alongside the seventeen language folders,
// eighteen documents in all, each against every program requirement.
TEST(GeneratedSkin, ProgramStringsHoldEveryTextInEveryLanguage) {
  for (const QString& language : LanguageFolders(true)) {
    const QString path = ProgramSkin() + language + "Strings.xml";
    auto tree = Load(path);
    for (const Requirement& requirement : kProgramStrings) {
      CheckEntry(*tree, path, requirement);
    }
    EXPECT_LE(SkinText(*tree, skinkey::kSectionGlimmet, skinkey::kName).size(), 127)
        << "the tray tip holds 127 characters";
  }
}

TEST(GeneratedSkin, SetupStringsHoldEveryTextInEveryLanguage) {
  // Only the seventeen language folders are read; the installer's folder itself is not.
  for (const QString& language : LanguageFolders(false)) {
    const QString path = SetupSkin() + language + "Strings.xml";
    auto tree = Load(path);
    for (const Requirement& requirement : kSetupStrings) {
      CheckEntry(*tree, path, requirement);
    }
  }
}

TEST(GeneratedSkin, LanguagesDifferFromEnglish) {
  // A translation that fell back to English shows as an identical message text.
  auto english = Load(ProgramSkin() + LanguageFolder(0) + "Strings.xml");
  // Indexes 1 to 16 are each compared with index 0. Equality in any of the three message sections
  // counts as an untranslated text.
  for (int index = 1; index < 17; ++index) {
    auto other = Load(ProgramSkin() + LanguageFolder(index) + "Strings.xml");
    for (const QStringView section :
         {skinkey::kSectionDownloadErrorDlg, skinkey::kSectionNoFile, skinkey::kSectionFwUpdates}) {
      EXPECT_NE(SkinText(*other, L(section), skinkey::kStrWarn),
                SkinText(*english, L(section), skinkey::kStrWarn))
          << LanguageFolder(index).toStdString() << section;
    }
  }
}

TEST(GeneratedSkin, SkinsDocumentNamesExistingPicturesOfOneSizePerWindow) {
  auto skins = Load(ProgramSkin() + "Skins.xml");
  const QString version = SkinText(*skins, skinkey::kSectionInfo, skinkey::kSwVersion);
  EXPECT_GT(version.toDouble(), 0.0) << "SW_VERSION is read as a number: " << version.toStdString();
  struct Window {
    QStringView section;
    bool popup;
    QList<QStringView> pictures;
  };
  // For each window, NORMAL sets the size and every picture listed must match it. LoadKeyboard has
  // only three pictures.
  const Window windows[] = {
      {skinkey::kSectionMain,
       false,
       {skinkey::kMask, skinkey::kNormal, skinkey::kOver, skinkey::kDown, skinkey::kDisable}},
      {skinkey::kSectionDeviceList,
       false,
       {skinkey::kMask, skinkey::kNormal, skinkey::kOver, skinkey::kDown, skinkey::kDisable,
        skinkey::kNormal2}},
      {skinkey::kSectionWarnDlg,
       true,
       {skinkey::kMask, skinkey::kNormal, skinkey::kOver, skinkey::kDown, skinkey::kDisable}},
      {skinkey::kSectionWarnDlgOk,
       true,
       {skinkey::kMask, skinkey::kNormal, skinkey::kOver, skinkey::kDown, skinkey::kDisable}},
      {skinkey::kSectionLoadKeyboard, true, {skinkey::kMask, skinkey::kNormal, skinkey::kOver}},
  };
  for (const QString& resolution : ResolutionFolders()) {
    for (const Window& window : windows) {
      const QString folder = PictureFolder(ProgramSkin(), resolution, window.popup);
      // ASSERT_TRUE ends the whole test at the first missing NORMAL picture, since the sizes
      // compared after it would have no reference.
      const QSize size = PictureSize(folder + SkinText(*skins, L(window.section), skinkey::kNormal));
      ASSERT_TRUE(size.isValid()) << window.section << " in " << folder.toStdString();
      const QSize largest = LargestWindow(resolution);
      EXPECT_TRUE(size.width() <= largest.width() && size.height() <= largest.height())
          << window.section << " is too large for " << resolution.toStdString();
      // MASK is included, so a window's mask must cover exactly the same frame as the pictures
      // painted in it.
      for (const QStringView key : window.pictures) {
        const QString file = SkinText(*skins, L(window.section), L(key));
        EXPECT_EQ(PictureSize(folder + file), size)
            << window.section << "/" << key << " " << file.toStdString();
      }
    }
  }
  // The busy popup draws its bar from row 558 down.
  const QSize loading = PictureSize(ProgramSkin() + "Skins/PopDlg/" +
                                    SkinText(*skins, skinkey::kSectionLoadKeyboard, skinkey::kOver));
  // This OVER picture is read from PopDlg itself, not from a resolution folder below it.
  EXPECT_GT(loading.height(), 558);
}

TEST(GeneratedSkin, EveryWindowPictureHasAHighDensityTwinOfTwiceItsSize) {
  // The JPEG pictures are what windows paint; masks (BMP) stay single, since a window's
  // shape comes from the plain mask.
  int pictures = 0;
  // The Skins folders of both skins are walked with all their subfolders. Names already ending in
  // @2x.jpg are the twins and are skipped, so each pair is counted once, from its plain side.
  for (const QString& skin : {ProgramSkin() + "Skins/", SetupSkin() + "Skins/"}) {
    for (QDirIterator it(skin, {"*.jpg"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      const QString plain = it.next();
      if (plain.endsWith("@2x.jpg")) {
        continue;
      }
      ++pictures;
      // QSize times 2 doubles both sides, so a 480x270 picture needs a 960x540 twin at the path
      // HighDensityPicturePath gives.
      EXPECT_EQ(PictureSize(HighDensityPicturePath(plain)), PictureSize(plain) * 2) << plain.toStdString();
    }
  }
  EXPECT_GT(pictures, 100) << "the installer's and the programs' pictures at every resolution";
}

TEST(GeneratedSkin, PopupsGrowWithTheMainWindowAndKeepOneSetForEveryResolution) {
  // Each resolution's popups are in proportion to its main window, the way the panel's
  // texts are, and the busy popup stays inside the window it dims; PopDlg itself keeps
  // one set for a program without a resolution folder.
  auto skins = Load(ProgramSkin() + "Skins.xml");
  // The 960x540 main window picture is the base. Each resolution's scale is its main width divided
  // by the base width, so a main window twice as wide calls for popups twice as large.
  const QString mainPicture = SkinText(*skins, skinkey::kSectionMain, skinkey::kNormal);
  const QSize baseMain = PictureSize(ProgramSkin() + "Skins/960x540/" + mainPicture);
  for (const QStringView section : {skinkey::kSectionWarnDlg, skinkey::kSectionLoadKeyboard}) {
    const QString picture = SkinText(*skins, L(section), skinkey::kNormal);
    EXPECT_TRUE(PictureSize(ProgramSkin() + "Skins/PopDlg/" + picture).isValid()) << section;
    // The 960x540 popup sizes are the base that the other resolutions scale from. A missing base
    // stops the test.
    const QSize base = PictureSize(ProgramSkin() + "Skins/PopDlg/960x540/" + picture);
    ASSERT_TRUE(base.isValid()) << section;
    for (const QString& resolution : ResolutionFolders()) {
      const QSize main = PictureSize(ProgramSkin() + "Skins/" + resolution + mainPicture);
      const double scale = double(main.width()) / baseMain.width();
      const QSize size = PictureSize(PictureFolder(ProgramSkin(), resolution, true) + picture);
      // A tolerance of 1.0 allows rounding to whole pixels: a base of 401 at scale 1.5 may be 601
      // or 602.
      EXPECT_NEAR(size.width(), base.width() * scale, 1.0) << section << " " << resolution.toStdString();
      EXPECT_NEAR(size.height(), base.height() * scale, 1.0) << section << " " << resolution.toStdString();
      EXPECT_TRUE(size.width() < main.width() && size.height() < main.height())
          << section << " is larger than the main window at " << resolution.toStdString();
    }
  }
  for (const QString& resolution : ResolutionFolders()) {
    // The download error dialog's font sizes must scale with the panel too, measured by how far
    // the settings picture's right edge moves. A right edge of 300 at 960x540 and 600 here asks
    // for twice the base size, within one point.
    auto base = Load(ProgramSkin() + "Lang/EN/Skins/960x540/Buttons.xml");
    auto buttons = Load(ProgramSkin() + "Lang/EN/Skins/" + resolution + "Buttons.xml");
    const double scale = double(RectOf(*buttons, skinkey::kSectionMain, skinkey::kPicSetting).right()) /
                         RectOf(*base, skinkey::kSectionMain, skinkey::kPicSetting).right();
    for (const QStringView key : {skinkey::kStrTitle, skinkey::kStrWarn}) {
      const int size =
          SkinAttribute(*buttons, skinkey::kSectionDownloadErrorDlg, key, skinkey::kAttrSize).toInt();
      const int baseSize =
          SkinAttribute(*base, skinkey::kSectionDownloadErrorDlg, key, skinkey::kAttrSize).toInt();
      EXPECT_NEAR(size, baseSize * scale, 1.0) << key << " " << resolution.toStdString();
    }
  }
}

TEST(GeneratedSkin, MasksAreBlackAndWhiteOnly) {
  // Any colour but pure white joins the window region, so a grey edge pixel from
  // smoothing or compression would show as a stray dot.
  auto skins = Load(ProgramSkin() + "Skins.xml");
  for (const QString& resolution : ResolutionFolders()) {
    for (const QStringView section : {skinkey::kSectionMain, skinkey::kSectionDeviceList,
                                      skinkey::kSectionWarnDlg, skinkey::kSectionLoadKeyboard}) {
      // Sections whose names start with W or L are looked up under PopDlg; the others are looked
      // up in the plain resolution folder.
      const bool popup = L(section).startsWith(L("W")) || L(section).startsWith(L("L"));
      const QImage mask(PictureFolder(ProgramSkin(), resolution, popup) +
                        SkinText(*skins, L(section), skinkey::kMask));
      ASSERT_FALSE(mask.isNull()) << section;
      // Converting to RGB32 and masking with 0xFFFFFF drops the alpha byte, so only colour counts.
      // Every third row is sampled, with each pixel of it. Exactly two colours, black and white,
      // must remain, so an all-white or all-black mask fails as well.
      const QImage rgb = mask.convertToFormat(QImage::Format_RGB32);
      QSet<QRgb> colours;
      for (int y = 0; y < rgb.height(); y += 3) {
        for (int x = 0; x < rgb.width(); ++x) {
          colours.insert(rgb.pixel(x, y) & 0xFFFFFF);
        }
      }
      EXPECT_TRUE(colours.size() == 2 && colours.contains(0) && colours.contains(0xFFFFFF))
          << section << " in " << resolution.toStdString() << " has " << colours.size() << " colours";
    }
  }
}

// For each language folder, the program folder included, and each resolution, every window in
// ProgramWindows has its places held inside the frame of its Skins.xml picture, its BUTTON_ places
// checked for overlap, and each font entry checked for a face and a size.
TEST(GeneratedSkin, EveryPositionLiesInsideItsWindow) {
  auto skins = Load(ProgramSkin() + "Skins.xml");
  for (const QString& language : LanguageFolders(true)) {
    for (const QString& resolution : ResolutionFolders()) {
      const QString path = ProgramSkin() + language + "Skins/" + resolution + "Buttons.xml";
      auto buttons = Load(path);
      for (const WindowControls& window : ProgramWindows()) {
        const QString folder = PictureFolder(ProgramSkin(), resolution, window.popup);
        // The frame starts at the origin with the size of the window's NORMAL picture. A place
        // must be non-empty and lie wholly inside it.
        const QRect frame(QPoint(),
                          PictureSize(folder + SkinText(*skins, L(window.window), skinkey::kNormal)));
        QList<QPair<QString, QRect>> controls;
        for (const QStringView key : window.keys) {
          const QRect rect = RectOf(*buttons, L(window.section), L(key));
          EXPECT_TRUE(!rect.isEmpty() && frame.contains(rect))
              << path.toStdString() << ": " << window.section << "/" << key << " lies outside its window";
          if (L(key).startsWith("BUTTON_")) {
            controls.append({L(key), rect});
          }
        }
        ExpectNoOverlap(controls, path.toStdString());
        for (const QStringView key : window.fonts) {
          // A size that is missing or not a number gives 0 and fails, just as an empty face name
          // does.
          EXPECT_FALSE(SkinAttribute(*buttons, L(window.section), L(key), skinkey::kAttrFont).isEmpty())
              << path.toStdString() << ": " << window.section << "/" << key << " names no font";
          EXPECT_GT(SkinAttribute(*buttons, L(window.section), L(key), skinkey::kAttrSize).toInt(), 0)
              << path.toStdString() << ": " << window.section << "/" << key << " has no font size";
        }
      }
      // A variant without Cancel shows only OK.
      EXPECT_FALSE(HasEntry(*buttons, skinkey::kSectionWarnDlgOk, skinkey::kButtonCancel));
      // The main section's kScrollBarId entry must be one of the three listed values. A missing or
      // non-numeric text becomes 0 and fails.
      const int strip = SkinText(*buttons, skinkey::kSectionMain, skinkey::kScrollBarId).toInt();
      EXPECT_TRUE(strip == 131 || strip == 133 || strip == 134) << path.toStdString();
    }
  }
}

TEST(GeneratedSkin, ListsFitTheirRowsAndPictures) {
  for (const QString& language : LanguageFolders(true)) {
    for (const QString& resolution : ResolutionFolders()) {
      const QString path = ProgramSkin() + language + "Skins/" + resolution + "Buttons.xml";
      auto buttons = Load(path);
      // Pictures come from the shared resolution folder, while places come from each language's
      // own Buttons.xml, so every language's layout is held against the same pictures.
      const QString folder = ProgramSkin() + "Skins/" + resolution;
      const std::string where = path.toStdString();
      // The device rows: ITEM_NUM rows of ITEM_HEIGHT inside the list, and the link
      // marker and its caption inside one row.
      const QRect list = RectOf(*buttons, skinkey::kSectionDeviceList, skinkey::kListLedMode);
      // ITEM_NUM rows of ITEM_HEIGHT must fit within the list's height. For example, 4 rows of 90
      // need at least 360 pixels.
      const int rows =
          SkinAttribute(*buttons, skinkey::kSectionDeviceList, skinkey::kListLedMode, skinkey::kAttrItemNum)
              .toInt();
      const int rowHeight = SkinAttribute(*buttons, skinkey::kSectionDeviceList, skinkey::kListLedMode,
                                          skinkey::kAttrItemHeight)
                                .toInt();
      EXPECT_GT(rows, 0) << where;
      EXPECT_LE(rows * rowHeight, list.height()) << where;
      // The row sits at the origin because the link caption's place is given relative to its row,
      // and StrLinkRect must lie wholly inside it.
      const QRect row(0, 0, list.width(), rowHeight);
      const QRect linkText = RectOf(*buttons, skinkey::kSectionDeviceList, skinkey::kStrLinkRect);
      const QRect linkPlace = RectOf(*buttons, skinkey::kSectionDeviceList, skinkey::kPicLinkRect);
      const QSize marker = PictureSize(folder + "LinkNormal.jpg");
      EXPECT_TRUE(row.contains(linkText)) << where;
      // A row draws the device name in its bottom 30 pixels, whatever the
      // resolution; the link caption shares that band and the name's font fits it.
      EXPECT_GE(linkText.top(), rowHeight - 30) << where;
      // The QFontMetrics height of the name's font, ascent plus descent, may not exceed the
      // 30-pixel band.
      EXPECT_LE(QFontMetrics(FontOf(*buttons, skinkey::kSectionDeviceList, skinkey::kListLedMode)).height(),
                30)
          << where;
      // The caption must end at least 10 pixels left of the name's OFFSET_X. With OFFSET_X 120,
      // right() may be 110 at most.
      EXPECT_GE(
          SkinAttribute(*buttons, skinkey::kSectionDeviceList, skinkey::kListLedMode, skinkey::kAttrOffsetX)
                  .toInt() -
              10,
          linkText.right())
          << "the device name starts right of the link caption: " << where;
      // The marker is drawn at the link place's left edge, centred on the caption's middle row,
      // and the whole picture must stay inside the row.
      EXPECT_TRUE(
          row.contains(QRect(QPoint(linkPlace.left(), linkText.center().y() - marker.height() / 2), marker)))
          << where;
      // The over and disabled markers are drawn in the normal marker's spot, so they must have
      // exactly its size.
      for (const char* state : {"LinkOver.jpg", "LinkDisable.jpg"}) {
        EXPECT_EQ(PictureSize(folder + state), marker) << where << state;
      }
      // The settings menu: its picture holds ITEM_NUM items of ITEM_HEIGHT and the
      // one-pixel margins.
      const QSize menu = PictureSize(folder + "MenuNormal.jpg");
      const int items =
          SkinAttribute(*buttons, skinkey::kSectionMain, skinkey::kListSubMode, skinkey::kAttrItemNum)
              .toInt();
      const int itemHeight =
          SkinAttribute(*buttons, skinkey::kSectionMain, skinkey::kListSubMode, skinkey::kAttrItemHeight)
              .toInt();
      EXPECT_GE(items, 5) << "the menu shows five items: " << where;
      // ITEM_NUM items of ITEM_HEIGHT, plus a one-pixel margin above and below: 5 items of 30 need
      // a picture at least 152 high.
      EXPECT_GE(menu.height(), items * itemHeight + 2) << where;
      // The menu list must exist and carry a FONT_WIDTH attribute with non-empty text.
      EXPECT_TRUE(
          HasEntry(*buttons, skinkey::kSectionMain, skinkey::kListSubMode) &&
          !SkinAttribute(*buttons, skinkey::kSectionMain, skinkey::kListSubMode, skinkey::kAttrFontWidth)
               .isEmpty())
          << where;
      // The settings and store pictures are painted at their places' top-left
      // corners and must stay inside their buttons.
      const QRect setting = RectOf(*buttons, skinkey::kSectionMain, skinkey::kButtonSetting);
      const QRect store = RectOf(*buttons, skinkey::kSectionMain, skinkey::kButtonStore);
      // Each state picture is placed at PIC_SETTING's top-left with its own size, and that
      // rectangle must lie inside the settings button. The store pictures are tested the same way,
      // against PIC_STORE and the store button.
      for (const char* file : {"SetNormal.jpg", "SetOver.jpg", "SetDisable.jpg"}) {
        const QRect placed(RectOf(*buttons, skinkey::kSectionMain, skinkey::kPicSetting).topLeft(),
                           PictureSize(folder + file));
        EXPECT_TRUE(setting.contains(placed)) << where << file;
      }
      for (const char* file : {"StoreNormal.jpg", "StoreOver.jpg"}) {
        const QRect placed(RectOf(*buttons, skinkey::kSectionMain, skinkey::kPicStore).topLeft(),
                           PictureSize(folder + file));
        EXPECT_TRUE(store.contains(placed)) << where << file;
      }
    }
  }
  // The substitutes of devices without pictures of their own.
  EXPECT_TRUE(PictureSize(ProgramSkin() + "Skins/mouse.png").isValid());
  EXPECT_TRUE(PictureSize(ProgramSkin() + "Skins/Keyboard.png").isValid());
}

TEST(GeneratedSkin, InstallerStepsShareOneSizeAndHoldTheirControls) {
  auto skins = Load(SetupSkin() + "Skins.xml");
  for (const QString& resolution : ResolutionFolders()) {
    const QString folder = SetupSkin() + "Skins/" + resolution;
    // The installer's reference size is its main step's OVER picture. NORMAL, OVER and DOWN of all
    // four steps must match it, and DISABLE must match it only for the main step.
    const QSize size = PictureSize(folder + SkinText(*skins, skinkey::kSectionMain, skinkey::kOver));
    const QSize largest = LargestWindow(resolution);
    ASSERT_TRUE(size.isValid()) << resolution.toStdString();
    EXPECT_TRUE(size.width() <= largest.width() && size.height() <= largest.height());
    for (const QStringView section : {skinkey::kSectionMain, skinkey::kSectionFolder,
                                      skinkey::kSectionInstall, skinkey::kSectionFinish}) {
      for (const QStringView key : {skinkey::kNormal, skinkey::kOver, skinkey::kDown}) {
        EXPECT_EQ(PictureSize(folder + SkinText(*skins, L(section), L(key))), size)
            << section << "/" << key << " in " << resolution.toStdString();
      }
    }
    EXPECT_EQ(PictureSize(folder + SkinText(*skins, skinkey::kSectionMain, skinkey::kDisable)), size);
    for (const QString& language : LanguageFolders(false)) {
      const QString path = SetupSkin() + language + "Skins/" + resolution + "Buttons.xml";
      auto buttons = Load(path);
      // Each step shows its own controls with the step indicators, Next and Quit.
      QList<QPair<QString, QRect>> common;
      for (const WindowControls& window : SetupWindows()) {
        QList<QPair<QString, QRect>> shown;
        for (const QStringView key : window.keys) {
          const QRect rect = RectOf(*buttons, L(window.section), L(key));
          EXPECT_TRUE(!rect.isEmpty() && QRect(QPoint(), size).contains(rect))
              << path.toStdString() << ": " << window.section << "/" << key;
          const bool everyStep = L(key).startsWith(skinkey::kStepPrefix) || L(key) == skinkey::kButtonNext ||
                                 L(key) == skinkey::kButtonQuit;
          (everyStep ? common : shown).append({L(window.section) + '/' + L(key), rect});
        }
        // Done takes Next's place on the last step, where Next is hidden.
        if (L(window.section) != skinkey::kSectionFinish) {
          shown += common;
        }
        ExpectNoOverlap(shown, path.toStdString());
      }
      // The language list is as wide as the selector it opens under.
      EXPECT_EQ(PictureSize(folder + "SubMenu.jpg").width(),
                RectOf(*buttons, skinkey::kSectionMain, skinkey::kButtonSel).width())
          << path.toStdString();
    }
  }
}

TEST(GeneratedSkin, UninstallListsCarryTextsAndPlacesInEveryLanguage) {
  // Every language's places are held inside the size of this one page picture.
  const QSize page = PictureSize(Folder("TARVIK_SKIN_DIR") + "resources/Uninstall133.bmp");
  for (const QString& language : LanguageFolders(false)) {
    const QString path = SetupSkin() + "Setup/unist/" + language + "uninsTarvik Wenlo.dat";
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    const CIniFile list(path);
    for (const char* key : {"1", "2", "3", "4", "YES", "NO", "OK"}) {
      EXPECT_FALSE(list.ReadString("STRING", key, "").isEmpty()) << path.toStdString() << " STRING/" << key;
    }
    for (const char* key : {"TITLE", "MAIN", "CLOSE", "YES", "NO", "OK"}) {
      // font height, left, top, width, height, face, flag
      const QStringList fields = list.ReadString("BUTTONPOS", key, "").split(',');
      ASSERT_EQ(fields.size(), 7) << path.toStdString() << " BUTTONPOS/" << key;
      // Fields 1 to 4 are left, top, width and height, in QRect's own order.
      const QRect rect(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt());
      EXPECT_TRUE(!rect.isEmpty() && QRect(QPoint(), page).contains(rect))
          << path.toStdString() << " " << key;
      // CLOSE is placed like the others but needs no font height or face.
      if (L(key) != L("CLOSE")) {
        EXPECT_GT(fields[0].toInt(), 0) << key;
        EXPECT_FALSE(fields[5].isEmpty()) << key;
      }
    }
  }
}

TEST(GeneratedSkin, ResourcePicturesHaveTheirFixedSizes) {
  const QString folder = Folder("TARVIK_SKIN_DIR") + "resources/";
  struct Picture {
    const char* file;
    QSize size;
  };
  const Picture pictures[] = {
      {"ScrollBar131.bmp", {234, 78}},     {"ScrollBar134.bmp", {162, 54}},
      {"ScrollBar133.bmp", {117, 39}},     {"ScrollBarDark131.bmp", {234, 78}},
      {"ScrollBarDark134.bmp", {162, 54}}, {"ScrollBarDark133.bmp", {117, 39}},
      {"Uninstall130.bmp", {800, 394}},    {"Uninstall131.bmp", {800, 394}},
      {"Uninstall132.bmp", {800, 394}},    {"Uninstall133.bmp", {800, 394}},
  };
  for (const Picture& picture : pictures) {
    EXPECT_EQ(PictureSize(folder + picture.file), picture.size) << picture.file;
  }
}

TEST(GeneratedSkin, ThemeIconsHaveTheirSizesAndATransparentCorner) {
  const QString folder = Folder("TARVIK_SKIN_DIR") + "icons/hicolor/";
  for (const int size : {48, 128, 256}) {
    // %1 is filled with the size twice, giving folders such as 48x48.
    const QImage icon(folder + QStringLiteral("%1x%1/apps/io.tarvik.Wenlo.png").arg(size));
    ASSERT_EQ(icon.size(), QSize(size, size)) << size;
    // A square picture with a rounded frame: the desktop shows what lies behind its corner.
    EXPECT_TRUE(icon.hasAlphaChannel()) << size;
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << size;
    EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255) << size;
  }
  // Only direct children of svg are counted: skipCurrentElement jumps over each child's own
  // content, and the loop ends at svg's closing tag, so nested elements do not add to the three.
  QFile svg(folder + "scalable/apps/io.tarvik.Wenlo.svg");
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  QXmlStreamReader reader(&svg);
  ASSERT_TRUE(reader.readNextStartElement());
  EXPECT_EQ(reader.name(), QStringLiteral("svg"));
  EXPECT_EQ(reader.attributes().value("viewBox"), QStringLiteral("0 0 32 32"));
  int shapes = 0;
  while (reader.readNextStartElement()) {
    ++shapes;
    reader.skipCurrentElement();
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  EXPECT_EQ(shapes, 3);
}

TEST(GeneratedSkin, EveryNamedFaceExistsAndDrawsItsLanguage) {
  AddSkinFonts();
  // The family list is taken once, after the skin's own fonts are registered, so faces shipped
  // with the skin count as present.
  const QStringList families = QFontDatabase::families();
  for (int index = 0; index < 17; ++index) {
    const QString language = LanguageFolder(index);
    auto strings = Load(ProgramSkin() + language + "Strings.xml");
    const QString face = SkinText(*strings, skinkey::kSectionGlobal, skinkey::kFont);
    // A missing face stops the whole test at that language, since every glyph check after it would
    // be measuring some other face.
    ASSERT_TRUE(families.contains(face))
        << language.toStdString() << " names the missing face " << face.toStdString();
    for (const Requirement& requirement : kProgramStrings) {
      const QString text = SkinText(*strings, L(requirement.section), L(requirement.key));
      // Every program text is checked in the language's global face, addresses and numbers
      // included; MissingGlyphs skips their ASCII characters.
      const QString missing = MissingGlyphs(face, text);
      EXPECT_TRUE(missing.isEmpty()) << language.toStdString() << requirement.key << ": "
                                     << face.toStdString() << " cannot draw " << missing.toStdString();
    }
    for (const QString& resolution : ResolutionFolders()) {
      auto buttons = Load(ProgramSkin() + language + "Skins/" + resolution + "Buttons.xml");
      for (const WindowControls& window : ProgramWindows()) {
        for (const QStringView key : window.fonts) {
          const QString named = SkinAttribute(*buttons, L(window.section), L(key), skinkey::kAttrFont);
          EXPECT_TRUE(families.contains(named))
              << language.toStdString() << key << " names " << named.toStdString();
          // Captions are also checked in the face that Buttons.xml names for them, which may
          // differ from the global face.
          const QString missing = MissingGlyphs(named, SkinText(*strings, L(window.section), L(key)));
          EXPECT_TRUE(missing.isEmpty()) << language.toStdString() << key << ": " << named.toStdString()
                                         << " cannot draw " << missing.toStdString();
        }
      }
    }
  }
}

TEST(GeneratedSkin, EveryLanguagesFacesHaveTheWeightsTheSkinAsksFor) {
  // A face without a bold style of its own is thickened by the font engine, and a
  // missing face is replaced by another: both change how captions look in that
  // language. Each named face must exist with a style of the asked weight.
  AddSkinFonts();
  // Finds the non-italic style whose weight is nearest the asked one and requires it to be within
  // 100. Asked 700 with styles of 400 and 500 gives nearest 500, 200 away, and fails. A family
  // with no styles leaves nearest at -1, which fails too.
  auto check = [](XmlTree& buttons, const WindowControls& window, QStringView key, const std::string& where) {
    const QFont font = FontOf(buttons, window.section, key);
    const QString family = font.family();
    const int asked = font.weight();
    int nearest = -1;
    for (const QString& style : QFontDatabase::styles(family)) {
      const int weight = QFontDatabase::weight(family, style);
      if (!QFontDatabase::italic(family, style) &&
          (nearest < 0 || qAbs(weight - asked) < qAbs(nearest - asked))) {
        nearest = weight;
      }
    }
    EXPECT_TRUE(nearest >= 0 && qAbs(nearest - asked) <= 100)
        << where << key << ": " << family.toStdString() << " has no style of weight " << asked << " (nearest "
        << nearest << ")";
    const QFontInfo resolved(font);
    // QFontInfo reports the face the engine actually picked, so a substituted family fails here
    // even when the asked weight exists in some other family.
    EXPECT_EQ(resolved.family(), family) << where << key;
    // QFontInfo::bold() counts a medium weight as bold; the skin's bold is 600 and up.
    EXPECT_EQ(resolved.weight() >= QFont::DemiBold, asked >= QFont::DemiBold)
        << where << key << ": " << family.toStdString() << " resolves to weight " << resolved.weight();
  };
  for (int index = 0; index < 17; ++index) {
    const std::string language = LanguageFolder(index).toStdString();
    for (const QString& resolution : ResolutionFolders()) {
      auto buttons = Load(ProgramSkin() + LanguageFolder(index) + "Skins/" + resolution + "Buttons.xml");
      for (const WindowControls& window : ProgramWindows()) {
        for (const QStringView key : window.fonts) {
          check(*buttons, window, key, language + " " + resolution.toStdString() + " ");
        }
      }
    }
    // The installer's places are checked at 960x540 only; its other resolutions are left to the
    // caption tests.
    auto setup = Load(SetupSkin() + LanguageFolder(index) + "Skins/960x540/Buttons.xml");
    for (const WindowControls& window : SetupWindows()) {
      for (const QStringView key : window.fonts) {
        check(*setup, window, key, language + " installer ");
      }
    }
  }
}

TEST(GeneratedSkin, InstallerFacesDrawTheirLanguages) {
  AddSkinFonts();
  const QStringList families = QFontDatabase::families();
  for (int index = 0; index < 17; ++index) {
    const QString language = LanguageFolder(index);
    auto strings = Load(SetupSkin() + language + "Strings.xml");
    // As in the weight test, only the installer's 960x540 Buttons.xml names the faces checked
    // here.
    auto buttons = Load(SetupSkin() + language + "Skins/960x540/Buttons.xml");
    for (const WindowControls& window : SetupWindows()) {
      for (const QStringView key : window.fonts) {
        const QString face = SkinAttribute(*buttons, L(window.section), L(key), skinkey::kAttrFont);
        EXPECT_TRUE(families.contains(face))
            << language.toStdString() << key << " names " << face.toStdString();
        const QString missing = MissingGlyphs(face, SkinText(*strings, L(window.section), L(key)));
        EXPECT_TRUE(missing.isEmpty()) << language.toStdString() << key << ": " << face.toStdString()
                                       << " cannot draw " << missing.toStdString();
      }
    }
  }
}

TEST(GeneratedSkin, UninstallTextsFitTheirPlacesInFacesThatDrawThem) {
  // The uninstaller draws its texts broken at words inside their places.
  AddSkinFonts();
  const QStringList families = QFontDatabase::families();
  for (const QString& language : LanguageFolders(false)) {
    const CIniFile list(SetupSkin() + "Setup/unist/" + language + "uninsTarvik Wenlo.dat");
    // Each BUTTONPOS place paired with the STRING key it shows: TITLE holds 2, and MAIN holds 1, 3
    // and 4.
    const QList<QPair<const char*, const char*>> texts{
        {"TITLE", "2"}, {"MAIN", "1"}, {"MAIN", "3"}, {"MAIN", "4"}};
    for (const auto& [place, key] : texts) {
      const QStringList fields = list.ReadString("BUTTONPOS", place, "").split(',');
      ASSERT_EQ(fields.size(), 7) << language.toStdString() << place;
      ASSERT_TRUE(families.contains(fields[5]))
          << language.toStdString() << " names " << fields[5].toStdString();
      QFont font(fields[5]);
      font.setPixelSize(fields[0].toInt());
      // The file stores line breaks as the four characters backslash, r, backslash, n. They become
      // real newlines before measuring.
      const QString text = list.ReadString("STRING", key, "").replace("\\r\\n", "\n");
      const QRect rect(0, 0, fields[3].toInt(), fields[4].toInt());
      // Word wrap keeps the lines within the width, so only the height used is compared with the
      // place's height.
      const QRect used = QFontMetrics(font).boundingRect(rect, Qt::TextWordWrap | Qt::AlignCenter, text);
      EXPECT_LE(used.height(), rect.height()) << language.toStdString() << " STRING/" << key;
      EXPECT_TRUE(MissingGlyphs(fields[5], text).isEmpty()) << language.toStdString() << " STRING/" << key;
    }
  }
}

TEST(GeneratedSkin, CaptionsFitTheirControls) {
  // Captions are drawn on one line and cut with an ellipsis; a cut translation is a
  // fault of the skin. Some controls keep room at their left edge for an icon.
  AddSkinFonts();
  struct Caption {
    QStringView section;
    QStringView key;
    int indent;
    const char* extra;  // what the program appends to the text
  };
  // indent is in pixels for a control 40 high and is scaled by the control's own height below.
  const Caption captions[] = {
      {skinkey::kSectionMain, skinkey::kButtonSetting, 15 + 14, ""},
      {skinkey::kSectionMain, skinkey::kButtonStore, 30 + 14, ""},
      {skinkey::kSectionDeviceList, skinkey::kButtonInstall, 8, ""},
      {skinkey::kSectionDeviceList, skinkey::kButtonStart, 8, ""},
      {skinkey::kSectionDeviceList, skinkey::kButtonUpdate, 8, ""},
      {skinkey::kSectionDeviceList, skinkey::kButtonUninstall, 8, ""},
      {skinkey::kSectionDeviceList, skinkey::kButtonFwUpdate, 8, ""},
      {skinkey::kSectionDeviceList, skinkey::kButtonDownloadAgain, 8, ""},
      {skinkey::kSectionDeviceList, skinkey::kButtonAbort, 8, ""},
      {skinkey::kSectionDeviceList, skinkey::kButtonDownloadFail, 8, ""},
      {skinkey::kSectionDeviceList, skinkey::kButtonDownloadProcess, 8, ""},
      {skinkey::kSectionDeviceList, skinkey::kStrLinkRect, 0, ""},
      {skinkey::kSectionWarnDlg, skinkey::kButtonOk, 8, ""},
      {skinkey::kSectionWarnDlg, skinkey::kButtonCancel, 8, ""},
      {skinkey::kSectionDownloadErrorDlg, skinkey::kStrTitle, 0, ""},
      {skinkey::kSectionDownloadErrorDlg, skinkey::kStrWarn, 0, " Error #1 "},
      {skinkey::kSectionInfoDlg, skinkey::kStrTitle, 0, ""},
      {skinkey::kSectionInfoDlg, skinkey::kStrWarn, 0, "10.10"},
      {skinkey::kSectionFwUpdates, skinkey::kStrTitle, 0, ""},
      {skinkey::kSectionFwUpdates, skinkey::kStrWarn, 0, " (v1.0)"},
      {skinkey::kSectionNoFile, skinkey::kStrTitle, 0, ""},
      {skinkey::kSectionNoFile, skinkey::kStrWarn, 0, ""},
  };
  for (int index = 0; index < 17; ++index) {
    const QString language = LanguageFolder(index);
    auto strings = Load(ProgramSkin() + language + "Strings.xml");
    for (const QString& resolution : ResolutionFolders()) {
      auto buttons = Load(ProgramSkin() + language + "Skins/" + resolution + "Buttons.xml");
      for (const Caption& caption : captions) {
        const QString section = L(caption.section);
        const QString key = L(caption.key);
        QString text = SkinText(*strings, section, key);
        // The download error text is followed by its STR_WARN_ID text, with %d replaced by "#1 ",
        // in place of the table's extra.
        if (section == skinkey::kSectionDownloadErrorDlg && key == skinkey::kStrWarn) {
          text += SkinText(*strings, section, skinkey::kStrWarnId).replace("%d", "#1 ");
        } else {
          text += L(caption.extra);
        }
        const QRect rect = RectOf(*buttons, section, key);
        // Integer arithmetic from left to right: indent 8 on a control 60 high reserves 8*60/40 =
        // 12 pixels, leaving 188 of a 200-pixel width.
        const int room = rect.width() - caption.indent * rect.height() / 40;
        // horizontalAdvance measures the text on a single line, the way the program draws it.
        const int width = QFontMetrics(FontOf(*buttons, section, key)).horizontalAdvance(text);
        EXPECT_LE(width, room) << language.toStdString() << resolution.toStdString() << " " << caption.key
                               << ": \"" << text.toStdString() << "\" needs " << width << " of " << room;
      }
      // The menu's captions, beside the indent and the item column's margins.
      const QFont menuFont = FontOf(*buttons, skinkey::kSectionMain, skinkey::kListSubMode);
      // The menu's room is its width less the two one-pixel margins and the item's OFFSET_X: a
      // 200-wide list with OFFSET_X 20 leaves 178.
      const int menuRoom =
          RectOf(*buttons, skinkey::kSectionMain, skinkey::kListSubMode).width() - 2 -
          SkinAttribute(*buttons, skinkey::kSectionMain, skinkey::kListSubMode, skinkey::kAttrOffsetX)
              .toInt();
      for (const QStringView item :
           {skinkey::kSwVersion, skinkey::kUpdate, skinkey::kRegister, skinkey::kVisit, skinkey::kQuit}) {
        const QString text = SkinText(*strings, skinkey::kSectionFuncList, L(item));
        EXPECT_LE(QFontMetrics(menuFont).horizontalAdvance(text), menuRoom)
            << language.toStdString() << resolution.toStdString() << " menu item " << text.toStdString();
      }
      // The no-device text wraps at words inside its place.
      const QRect place = RectOf(*buttons, skinkey::kSectionMain, skinkey::kStrNoDevice);
      // The stored backslash sequences become real line breaks. The text is then wrapped at words
      // within the place's width, and only the height used must fit.
      const QString text =
          SkinText(*strings, skinkey::kSectionMain, skinkey::kStrNoDevice).replace("\\r\\n", "\n");
      const QRect used =
          QFontMetrics(FontOf(*buttons, skinkey::kSectionMain, skinkey::kStrNoDevice))
              .boundingRect(QRect(QPoint(), place.size()), Qt::TextWordWrap | Qt::AlignHCenter, text);
      EXPECT_LE(used.height(), place.height()) << language.toStdString() << resolution.toStdString();
    }
  }
}

TEST(GeneratedSkin, InstallerCaptionsFitTheirControls) {
  AddSkinFonts();
  for (int index = 0; index < 17; ++index) {
    const QString language = LanguageFolder(index);
    auto strings = Load(SetupSkin() + language + "Strings.xml");
    for (const QString& resolution : ResolutionFolders()) {
      auto buttons = Load(SetupSkin() + language + "Skins/" + resolution + "Buttons.xml");
      for (const WindowControls& window : SetupWindows()) {
        for (const QStringView key : window.fonts) {
          const QString section = L(window.section);
          QString text = SkinText(*strings, section, L(key));
          // Eight pixels of each control are kept free. The language selector loses another 48, so
          // a 200-wide selector leaves 144.
          int room = RectOf(*buttons, section, L(key)).width() - 8;
          if (L(key) == L(skinkey::kButtonSel)) {
            room -= 20 + 28;  // the inset and the chevron
          }
          const int width = QFontMetrics(FontOf(*buttons, section, L(key))).horizontalAdvance(text);
          EXPECT_LE(width, room) << language.toStdString() << resolution.toStdString() << " " << key << ": \""
                                 << text.toStdString() << "\" needs " << width << " of " << room;
        }
      }
    }
  }
}

TEST(GeneratedSkin, ProgramFolderAndInstallerPackageAreLaidOut) {
  const QString program = Folder("TARVIK_PROGRAM_FOLDER");
  const QString package = Folder("TARVIK_SETUP_PACKAGE");
  for (const char* file :
       {"Skins.xml", "Strings.xml", "Lang/EN/Strings.xml", "Lang/Swedish/Skins/1920x1080/Buttons.xml",
        "Skins/960x540/MainNormal.jpg", "Skins/PopDlg/WarnNormal.jpg", "Fonts/NotoSans-Regular_3.ttf",
        "Fonts/HeroicCondensed-Medium.otf", "Fonts/HeroicCondensed-Bold.otf", "Config.ico"}) {
    EXPECT_TRUE(QFile::exists(program + file)) << file;
  }
  for (const char* file : {"Skins.xml", "Lang/Thailand/Strings.xml", "Lang/EN/Skins/960x540/Buttons.xml",
                           "Skins/1366x768/SubMenu.jpg", "Fonts/PreloSlab-Bold_0.otf", "Setup/File/Skins.xml",
                           "Setup/unist/Lang/Viet_Nam/uninsTarvik Wenlo.dat"}) {
    EXPECT_TRUE(QFile::exists(package + file)) << file;
  }
  // The package installs exactly the program folder.
  QStringList installed;
  QStringList laidOut;
  for (QDirIterator it(package + "Setup/File", QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    // "Setup/File/" is 11 characters, so each installed file becomes relative to that folder, the
    // same form the program folder's files get below.
    installed.append(it.next().mid(package.size() + 11));
  }
  for (QDirIterator it(program, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    laidOut.append(it.next().mid(program.size()));
  }
  // Both lists are sorted before comparing, because QDirIterator promises no order. Equal lists
  // mean no file is missing or extra on either side.
  installed.sort();
  laidOut.sort();
  EXPECT_EQ(installed, laidOut);
  // The product version the installer records comes from the packaged Skins.xml.
  auto skins = Load(package + "Setup/File/Skins.xml");
  EXPECT_FALSE(SkinText(*skins, skinkey::kSectionInfo, skinkey::kSwVersion).isEmpty());
}

namespace {

// A pixel that is clearly the accent red, with room for JPEG noise.
bool Reddish(QRgb pixel) { return qRed(pixel) - qGreen(pixel) > 60 && qRed(pixel) - qBlue(pixel) > 60; }

int CountReddish(const QImage& image, const QRect& rect) {
  int count = 0;
  // The rectangle is clipped to the image first, so areas grown past the picture's edges are
  // allowed.
  const QRect inside = rect.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      count += Reddish(image.pixel(x, y)) ? 1 : 0;
    }
  }
  return count;
}

// Returns the largest difference in any single channel over the rectangle's pixels, both corners
// included. The rectangle must lie inside both images, because it is not clipped here.
int LargestDifference(const QImage& a, const QImage& b, const QRect& rect) {
  int largest = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return largest;
}

// Averages the absolute channel differences over every pixel and channel: if only red differs, by
// 30 at every pixel, the mean is 10.
double MeanDifference(const QImage& a, const QImage& b, const QRect& rect) {
  double sum = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  }
  return sum / (3.0 * rect.width() * rect.height());
}

// Where a row drawing puts the owner's picture: shrunk into the area under the
// row's top-left 10 pixels, 30 narrower and 40 lower than the row, never enlarged.
QSize DrawnPictureSize(QSize picture, QSize row) {
  // The picture area is the row less 30 by 40. The larger of the two ratios decides, so the aspect
  // ratio is kept. A 400x150 picture in a 230x140 row has an area of 200x100 and ratios of 2 and
  // 1.5, so it is drawn at 200x75. A picture already inside the area keeps its size.
  const QSize area(row.width() - 30, row.height() - 40);
  const double ratio =
      std::max(double(picture.width()) / area.width(), double(picture.height()) / area.height());
  return ratio > 1 ? QSize(int(picture.width() / ratio), int(picture.height() / ratio)) : picture;
}

}  // namespace

TEST(GeneratedSkin, DeviceRowsGrowWithTheWindow) {
  // The device name, the link toggle and its caption, and the substitute pictures
  // are larger at each larger resolution.
  auto buttons = [](const QString& resolution) {
    return Load(ProgramSkin() + "Lang/EN/Skins/" + resolution + "Buttons.xml");
  };
  // The starting values lie below any real size, including QSize's default of -1 by -1, so the
  // first folder only needs positive values. Each later folder is compared with the one before it.
  int lastName = 0;
  int lastLinkCaption = 0;
  QSize lastMarker;
  QSize lastMouse;
  QSize lastKeyboard;
  for (const QString& resolution : ResolutionFolders()) {
    auto document = buttons(resolution);
    const std::string where = resolution.toStdString();
    const int name =
        SkinAttribute(*document, skinkey::kSectionDeviceList, skinkey::kListLedMode, skinkey::kAttrSize)
            .toInt();
    const int linkCaption =
        SkinAttribute(*document, skinkey::kSectionDeviceList, skinkey::kStrLinkRect, skinkey::kAttrSize)
            .toInt();
    const QSize marker = PictureSize(ProgramSkin() + "Skins/" + resolution + "LinkNormal.jpg");
    const QRect list = RectOf(*document, skinkey::kSectionDeviceList, skinkey::kListLedMode);
    const int rowHeight =
        SkinAttribute(*document, skinkey::kSectionDeviceList, skinkey::kListLedMode, skinkey::kAttrItemHeight)
            .toInt();
    const QSize row(list.width(), rowHeight);
    const QSize mouse = DrawnPictureSize(PictureSize(ProgramSkin() + "Skins/mouse.png"), row);
    const QSize keyboard = DrawnPictureSize(PictureSize(ProgramSkin() + "Skins/Keyboard.png"), row);
    // Each comparison is strict, so two folders with equal values fail: every step up in
    // resolution must grow the name, the caption, the marker and both pictures.
    EXPECT_GT(name, lastName) << where;
    EXPECT_GT(linkCaption, lastLinkCaption) << where;
    EXPECT_GT(marker.height(), lastMarker.height()) << where;
    EXPECT_GT(mouse.height(), lastMouse.height()) << where;
    EXPECT_GT(keyboard.width(), lastKeyboard.width()) << where;
    // The pictures fill most of the picture area's height at every resolution.
    EXPECT_GE(mouse.height(), (rowHeight - 40) * 9 / 10) << where;
    lastName = name;
    lastLinkCaption = linkCaption;
    lastMarker = marker;
    lastMouse = mouse;
    lastKeyboard = keyboard;
  }
}

TEST(GeneratedSkin, LinkToggleKeepsClearOfTheSelectedTile) {
  // In the selected rows' picture nothing red comes within 3 pixels of the link
  // toggle or its caption, which the row drawing puts in the row's bottom band.
  auto skins = Load(ProgramSkin() + "Skins.xml");
  for (const QString& resolution : ResolutionFolders()) {
    auto buttons = Load(ProgramSkin() + "Lang/EN/Skins/" + resolution + "Buttons.xml");
    const QString folder = ProgramSkin() + "Skins/" + resolution;
    const QImage selected(folder + SkinText(*skins, skinkey::kSectionDeviceList, skinkey::kDown));
    ASSERT_FALSE(selected.isNull());
    const QRect list = RectOf(*buttons, skinkey::kSectionDeviceList, skinkey::kListLedMode);
    const int rows =
        SkinAttribute(*buttons, skinkey::kSectionDeviceList, skinkey::kListLedMode, skinkey::kAttrItemNum)
            .toInt();
    const int rowHeight =
        SkinAttribute(*buttons, skinkey::kSectionDeviceList, skinkey::kListLedMode, skinkey::kAttrItemHeight)
            .toInt();
    const QRect linkText = RectOf(*buttons, skinkey::kSectionDeviceList, skinkey::kStrLinkRect);
    const QSize marker = PictureSize(folder + "LinkNormal.jpg");
    // The toggle is placed as in ListsFitTheirRowsAndPictures: at the link place's left edge,
    // centred on the caption's middle, with the marker picture's size.
    const QRect toggle(QPoint(RectOf(*buttons, skinkey::kSectionDeviceList, skinkey::kPicLinkRect).left(),
                              linkText.center().y() - marker.height() / 2),
                       marker);
    for (int row = 0; row < rows; ++row) {
      // Row-relative places are moved to each row's origin in the window, then grown by 3 on every
      // side before red pixels are counted. CountReddish clips whatever passes the picture's edge.
      const QPoint origin(list.left(), list.top() + row * rowHeight);
      for (const QRect& part : {toggle, linkText}) {
        const QRect around = part.translated(origin).adjusted(-3, -3, 3, 3);
        EXPECT_EQ(CountReddish(selected, around), 0) << resolution.toStdString() << " row " << row;
      }
    }
  }
}

TEST(GeneratedSkin, AnUnusedRowSlotLooksLikeTheList) {
  // A slot without a device hides its row, which shows the list's own picture at
  // rest: it must look like the panel's background there, not like a card.
  auto skins = Load(ProgramSkin() + "Skins.xml");
  for (const QString& resolution : ResolutionFolders()) {
    auto buttons = Load(ProgramSkin() + "Lang/EN/Skins/" + resolution + "Buttons.xml");
    const QString folder = ProgramSkin() + "Skins/" + resolution;
    const QImage normal(folder + SkinText(*skins, skinkey::kSectionDeviceList, skinkey::kNormal));
    const QImage back(folder + SkinText(*skins, skinkey::kSectionDeviceList, skinkey::kNormal2));
    // Both pictures must share one size, so the same rectangle addresses the same pixels in each.
    ASSERT_EQ(normal.size(), back.size());
    const QRect list = RectOf(*buttons, skinkey::kSectionDeviceList, skinkey::kListLedMode);
    // A 12-pixel border inside the list is left out, and in what remains no channel may differ by
    // more than 12 between NORMAL and NORMAL2.
    EXPECT_LE(LargestDifference(normal, back, list.adjusted(12, 12, -12, -12)), 12)
        << resolution.toStdString();
  }
}

TEST(GeneratedSkin, LanguageListFitsTheInstallerCard) {
  // The list opens with its top at the selector's bottom edge less 2 pixels and
  // shows four rows of the selector's height less 4, with a 1-pixel margin above and
  // below; all of it stays inside the card (above the footer with Quit and Next), and
  // its pictures have exactly that size.
  for (const QString& resolution : ResolutionFolders()) {
    const QString folder = SetupSkin() + "Skins/" + resolution;
    const QImage list(folder + "SubMenu.jpg");
    const QImage current(folder + "SubMenuCurrent.jpg");
    for (const QString& language : LanguageFolders(false)) {
      auto buttons = Load(SetupSkin() + language + "Skins/" + resolution + "Buttons.xml");
      const QRect selector = RectOf(*buttons, skinkey::kSectionMain, skinkey::kButtonSel);
      const QRect card = RectOf(*buttons, skinkey::kSectionMain, u"CARD");
      // For a selector 30 high starting at row 100, the list starts at 128 and is 4*26+2 = 106
      // high.
      const int top = selector.top() + selector.height() - 2;
      const int height = 4 * (selector.height() - 4) + 2;
      EXPECT_TRUE(card.contains(QRect(selector.left(), top, selector.width(), height)))
          << (language + resolution).toStdString();
      EXPECT_EQ(list.size(), QSize(selector.width(), height)) << (language + resolution).toStdString();
      EXPECT_EQ(current.size(), list.size()) << (language + resolution).toStdString();
    }
    // A dark surface: the middle of each row is darker than a quarter grey; the
    // current language's row is lighter, with the accent bar at its left edge.
    for (int row = 0; row < 4; ++row) {
      // The middle of row r, inside the 1-pixel margins: a list 106 high is sampled at y 14, 40,
      // 66 and 92.
      const int y = 1 + (2 * row + 1) * (list.height() - 2) / 8;
      EXPECT_LT(qGray(list.pixel(list.width() / 2, y)), 64) << resolution.toStdString() << " row " << row;
      EXPECT_GT(qGray(current.pixel(current.width() / 2, y)), qGray(list.pixel(list.width() / 2, y)));
      // Column 2 lies in the accent bar at the current row's left edge.
      const QColor bar = current.pixelColor(2, y);
      EXPECT_TRUE(bar.red() > 150 && bar.green() < 80) << resolution.toStdString() << " row " << row;
    }
  }
}

TEST(GeneratedSkin, EachInstallerStepRingsItsOwnIndicator) {
  // The indicators look alike on every step they have reached; the background of
  // each step marks the current one with the accent just outside its indicator.
  auto skins = Load(SetupSkin() + "Skins.xml");
  const QStringView sections[] = {skinkey::kSectionMain, skinkey::kSectionFolder, skinkey::kSectionInstall,
                                  skinkey::kSectionFinish};
  for (const QString& resolution : ResolutionFolders()) {
    auto buttons = Load(SetupSkin() + "Lang/EN/Skins/" + resolution + "Buttons.xml");
    for (int step = 0; step < 4; ++step) {
      const QImage background(SetupSkin() + "Skins/" + resolution +
                              SkinText(*skins, L(sections[step]), skinkey::kNormal));
      ASSERT_FALSE(background.isNull());
      for (int indicator = 0; indicator < 4; ++indicator) {
        const QRect rect =
            RectOf(*buttons, skinkey::kSectionMain, QStringLiteral("STEP%1").arg(indicator + 1));
        // The strip above each indicator is a quarter of its height, but at least 6 pixels: 40
        // high gives 10, and 20 high gives 6. More red pixels than half the indicator's width
        // count as a ring.
        const int reach = std::max(6, rect.height() / 4);
        const QRect above(rect.left(), rect.top() - reach, rect.width(), reach);
        const bool ringed = CountReddish(background, above) > rect.width() / 2;
        EXPECT_EQ(ringed, indicator == step)
            << resolution.toStdString() << " step " << sections[step] << " indicator " << indicator + 1;
        // The indicators cut their pictures from the first step's pictures: no part
        // of that step's ring may fall inside an indicator, not even at its corners.
        if (step == 0) {
          // Four squares, each a quarter of the indicator's height on a side, one in each corner
          // inside it: a 40-high indicator gets 10x10 squares, and none of them may hold any red.
          const int corner = rect.height() / 4;
          for (const QPoint at : {rect.topLeft(), rect.topRight() - QPoint(corner - 1, 0),
                                  rect.bottomLeft() - QPoint(0, corner - 1),
                                  rect.bottomRight() - QPoint(corner - 1, corner - 1)}) {
            EXPECT_EQ(CountReddish(background, QRect(at, QSize(corner, corner))), 0)
                << resolution.toStdString() << " indicator " << indicator + 1;
          }
        }
      }
    }
  }
}

TEST(GeneratedSkin, ButtonsShowHoverAndPressAlikeInEveryProgram) {
  // The button rule: hover and pressed differ from rest and from each other in every
  // window's pictures, the installer included.
  struct Button {
    const char* skinFolder;  // program or setup skin
    QStringView section;
    QStringView key;
    const char* normal;
    const char* over;
    const char* down;
  };
  const Button buttons[] = {
      {"program", skinkey::kSectionDeviceList, skinkey::kButtonStart, "PanelNormal.jpg", "PanelOver.jpg",
       "PanelDown.jpg"},
      {"program", skinkey::kSectionMain, skinkey::kButtonSetting, "MainNormal.jpg", "MainOver.jpg",
       "MainDown.jpg"},
      {"setup", skinkey::kSectionMain, skinkey::kButtonNext, "SetupMainNormal.jpg", "SetupMainOver.jpg",
       "SetupMainDown.jpg"},
      {"setup", skinkey::kSectionMain, skinkey::kButtonQuit, "SetupMainNormal.jpg", "SetupMainOver.jpg",
       "SetupMainDown.jpg"},
      {"setup", skinkey::kSectionFolder, skinkey::kButtonBack, "SetupFolderNormal.jpg", "SetupFolderOver.jpg",
       "SetupFolderDown.jpg"},
  };
  for (const QString& resolution : ResolutionFolders()) {
    for (const Button& button : buttons) {
      // The Lang/EN Buttons.xml of the chosen skin gives the button's place, and the three state
      // pictures are compared inside it.
      const QString skin = L(button.skinFolder) == "program" ? ProgramSkin() : SetupSkin();
      auto document = Load(skin + "Lang/EN/Skins/" + resolution + "Buttons.xml");
      const QRect rect = RectOf(*document, L(button.section), L(button.key));
      const QString folder = skin + "Skins/" + resolution;
      const QImage normal(folder + button.normal);
      const QImage over(folder + button.over);
      const QImage down(folder + button.down);
      const std::string where = resolution.toStdString() + " " + button.key.toString().toStdString();
      // Hover must differ from rest by a mean above 8 per channel, and pressed from hover by a
      // mean above 4, so pressed may stay closer to hover than hover does to rest.
      EXPECT_GT(MeanDifference(normal, over, rect), 8) << where << ": hover";
      EXPECT_GT(MeanDifference(over, down, rect), 4) << where << ": pressed";
    }
  }
  // The popups' buttons (one size at every resolution).
  const QString popups = ProgramSkin() + "Skins/PopDlg/";
  // One place, taken from 960x540, serves here, since the popup pictures compared are those
  // directly in PopDlg.
  const QRect ok = RectOf(*Load(ProgramSkin() + "Lang/EN/Skins/960x540/Buttons.xml"),
                          skinkey::kSectionWarnDlg, skinkey::kButtonOk);
  EXPECT_GT(MeanDifference(QImage(popups + "WarnNormal.jpg"), QImage(popups + "WarnOver.jpg"), ok), 8);
  EXPECT_GT(MeanDifference(QImage(popups + "WarnOver.jpg"), QImage(popups + "WarnDown.jpg"), ok), 4);
}

TEST(GeneratedSkin, ButtonCaptionsKeepAMarginInEveryLanguage) {
  // A caption leaves a quarter of its button's height free on either side (and the
  // room of an icon where the program draws one), in every language.
  AddSkinFonts();
  struct Caption {
    const char* skinFolder;
    QStringView section;
    QStringView key;
    int indent;  // pixels at 960x540 the program keeps left of the caption
  };
  const Caption captions[] = {
      {"program", skinkey::kSectionMain, skinkey::kButtonSetting, 15},
      {"program", skinkey::kSectionMain, skinkey::kButtonStore, 30},
      {"program", skinkey::kSectionDeviceList, skinkey::kButtonInstall, 0},
      {"program", skinkey::kSectionDeviceList, skinkey::kButtonStart, 0},
      {"program", skinkey::kSectionDeviceList, skinkey::kButtonUpdate, 0},
      {"program", skinkey::kSectionDeviceList, skinkey::kButtonUninstall, 0},
      {"program", skinkey::kSectionDeviceList, skinkey::kButtonFwUpdate, 0},
      {"program", skinkey::kSectionDeviceList, skinkey::kButtonDownloadAgain, 0},
      {"program", skinkey::kSectionDeviceList, skinkey::kButtonAbort, 0},
      {"program", skinkey::kSectionWarnDlg, skinkey::kButtonOk, 0},
      {"program", skinkey::kSectionWarnDlg, skinkey::kButtonCancel, 0},
      {"setup", skinkey::kSectionMain, u"STEP1", 0},
      {"setup", skinkey::kSectionMain, u"STEP2", 0},
      {"setup", skinkey::kSectionMain, u"STEP3", 0},
      {"setup", skinkey::kSectionMain, u"STEP4", 0},
      {"setup", skinkey::kSectionMain, skinkey::kButtonNext, 0},
      {"setup", skinkey::kSectionMain, skinkey::kButtonQuit, 0},
      {"setup", skinkey::kSectionFolder, skinkey::kButtonBack, 0},
      {"setup", skinkey::kSectionFolder, skinkey::kButtonBrowse, 0},
      {"setup", skinkey::kSectionFinish, skinkey::kButtonDone, 0},
  };
  auto english = [](const QString& skin) { return Load(skin + "Lang/EN/Skins/960x540/Buttons.xml"); };
  // The English 960x540 places are the base that scales each indent. The unique_ptr from Load
  // converts to shared_ptr so the arrays can hold the trees.
  const std::shared_ptr<XmlTree> base[] = {english(ProgramSkin()), english(SetupSkin())};
  for (int index = 0; index < 17; ++index) {
    const QString language = LanguageFolder(index);
    const std::shared_ptr<XmlTree> strings[] = {Load(ProgramSkin() + language + "Strings.xml"),
                                                Load(SetupSkin() + language + "Strings.xml")};
    for (const QString& resolution : ResolutionFolders()) {
      const std::shared_ptr<XmlTree> buttons[] = {
          Load(ProgramSkin() + language + "Skins/" + resolution + "Buttons.xml"),
          Load(SetupSkin() + language + "Skins/" + resolution + "Buttons.xml")};
      for (const Caption& caption : captions) {
        const int skin = L(caption.skinFolder) == "program" ? 0 : 1;
        const QString section = L(caption.section);
        const QString key = L(caption.key);
        const QString text = SkinText(*strings[skin], section, key);
        const QRect rect = RectOf(*buttons[skin], section, key);
        // scale is this control's height divided by its height in the base, so a control twice as
        // high keeps twice the indent.
        const double scale = rect.height() / double(RectOf(*base[skin], section, key).height());
        // The room is the width less a quarter of the height on each side and the scaled indent:
        // 200 wide, 40 high and indent 15 at scale 1 leaves 200 - 20 - 15 = 165.
        const int room = rect.width() - 2 * (rect.height() / 4) - int(caption.indent * scale);
        const int width = QFontMetrics(FontOf(*buttons[skin], section, key)).horizontalAdvance(text);
        EXPECT_LE(width, room) << language.toStdString() << resolution.toStdString() << " " << caption.key
                               << ": \"" << text.toStdString() << "\" needs " << width << " of " << room;
      }
    }
    // The uninstaller's buttons.
    const CIniFile list(SetupSkin() + "Setup/unist/" + language + "uninsTarvik Wenlo.dat");
    for (const char* key : {"YES", "NO", "OK"}) {
      const QStringList fields = list.ReadString("BUTTONPOS", key, "").split(',');
      ASSERT_EQ(fields.size(), 7);
      QFont font(fields[5]);
      font.setPixelSize(fields[0].toInt());
      // Fields 3 and 4 are width and height. A quarter of the height is kept on each side, so a
      // 100x40 button leaves 80.
      const int room = fields[3].toInt() - 2 * (fields[4].toInt() / 4);
      EXPECT_LE(QFontMetrics(font).horizontalAdvance(list.ReadString("STRING", key, "")), room)
          << language.toStdString() << " uninstaller " << key;
    }
  }
}
