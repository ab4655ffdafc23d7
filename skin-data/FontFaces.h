#pragma once

#include "skin-data/Languages.h"
#include "skin-data/SkinLayout.h"

#include <QString>

namespace skindata {

struct FontFace {
  QString family;
  int weight;
};

// The faces the skin names in its FONT attributes. The Latin-script faces come from
// the font files shipped in the program folder, so their names are read from those
// files; Chinese, Japanese, Korean and Thai texts use faces of the system's fonts
// (Noto Sans CJK from fonts-noto-cjk, Noto Sans Thai from fonts-noto-core), each
// with a regular and a bold weight, so titles stay bold in every language.
class FontFaces {
 public:
  // Registers the shipped files with this process and checks that the system faces
  // exist. On failure returns false and sets error.
  bool Load(const QString& condensedFile, const QString& bodyFile, const QString& slabFile, QString* error);

  FontFace Face(FontRole role, Script script) const;

  // The system face of a script, or nothing for the Latin script.
  static const char* SystemFamily(Script script);
  // The weights the skin asks of every face.
  static constexpr int kRegular = 400;
  static constexpr int kBold = 700;

 private:
  QString m_condensed, m_body, m_slab;
};

}  // namespace skindata
