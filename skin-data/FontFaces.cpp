/*
 * Registers the three shipped font files and keeps their family names, checks that the system has
 * the faces for the non-Latin scripts, and answers which family and weight a role uses in a
 * script. Load must run before Face, or the Latin faces come back as empty family names.
 */
#include "skin-data/FontFaces.h"

#include <QFontDatabase>

namespace skindata {

namespace {

// addApplicationFont gives -1 on failure, and that id yields no families. When a file holds
// several families, the first is used.
QString FamilyOfFile(const QString& path, QString* error) {
  const int id = QFontDatabase::addApplicationFont(path);
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (id < 0 || families.isEmpty()) {
    *error = QStringLiteral("cannot load the font file %1").arg(path);
    return {};
  }
  return families.first();
}

}  // namespace

bool FontFaces::Load(const QString& condensedFile, const QString& bodyFile, const QString& slabFile,
                     QString* error) {
  // All three files are tried even after a failure, so error holds the message of the last file
  // that failed.
  m_condensed = FamilyOfFile(condensedFile, error);
  m_body = FamilyOfFile(bodyFile, error);
  m_slab = FamilyOfFile(slabFile, error);
  if (m_condensed.isEmpty() || m_body.isEmpty() || m_slab.isEmpty()) {
    return false;
  }
  const QStringList system = QFontDatabase::families();
  // The scripts are checked in order, and the first one whose face is missing stops loading.
  for (const Script script : {Script::Japanese, Script::Korean, Script::SimplifiedChinese,
                              Script::TraditionalChinese, Script::Thai}) {
    const QString family = QLatin1String(SystemFamily(script));
    if (!system.contains(family)) {
      *error = QStringLiteral("the system has no font \"%1\" (see scripts/install-deps.sh)").arg(family);
      return false;
    }
  }
  return true;
}

// Latin falls through to nullptr, which tells Face to use the shipped families.
const char* FontFaces::SystemFamily(Script script) {
  switch (script) {
    case Script::Japanese:
      return "Noto Sans CJK JP";
    case Script::Korean:
      return "Noto Sans CJK KR";
    case Script::SimplifiedChinese:
      return "Noto Sans CJK SC";
    case Script::TraditionalChinese:
      return "Noto Sans CJK TC";
    case Script::Thai:
      return "Noto Sans Thai";
    case Script::Latin:
      break;
  }
  return nullptr;
}

FontFace FontFaces::Face(FontRole role, Script script) const {
  const bool bold = role == FontRole::Title || role == FontRole::SetupTitle;
  // Every non-Latin script gets one system family for all roles, and only the weight marks titles.
  if (const char* family = SystemFamily(script)) {
    return {QLatin1String(family), bold ? kBold : kRegular};
  }
  switch (role) {
    case FontRole::Title:
      return {m_condensed, 700};
    case FontRole::SetupTitle:
      return {m_slab, 700};
    case FontRole::Body:
      return {m_body, 400};
    case FontRole::Caption:
    case FontRole::None:
      break;
  }
  // Caption and None share the condensed family at weight 500, which is neither kRegular nor
  // kBold.
  return {m_condensed, 500};
}

}  // namespace skindata
