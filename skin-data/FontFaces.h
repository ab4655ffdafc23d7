#pragma once

#include "skin-data/Languages.h"
#include "skin-data/SkinLayout.h"

#include <QString>

namespace skindata {

struct FontFace {
  QString family;
  int nWeight;
};

// The faces the skin names in its FONT attributes. The Latin-script faces come from
// the font files shipped in the program folder, so their names are read from those
// files; Chinese, Japanese, Korean and Thai texts use faces of the system's fonts.
class FontFaces {
 public:
  // Registers the shipped files with this process and checks that the system faces
  // exist. On failure returns false and sets error.
  bool Load(const QString& condensedFile, const QString& bodyFile, const QString& slabFile, QString* error);

  FontFace Face(FontRole role, Script script) const;

  static constexpr const char* kCjkFamily = "WenQuanYi Micro Hei";
  static constexpr const char* kThaiFamily = "Noto Sans Thai";

 private:
  QString m_strCondensed, m_strBody, m_strSlab;
};

}  // namespace skindata
