/*
 * Reads a tab-separated translation table into rows kept in file order, with a hash from the
 * slash-joined document, section and key to each row's position. Text looks rows up through that
 * hash, while Keys and Problems scan the rows in order. Problems takes the first language column
 * as English and compares every other cell against it.
 */
#include "skin-data/TextTable.h"

#include <QFile>
#include <QSet>

namespace skindata {

namespace {

QString RowId(const QString& document, const QString& section, const QString& key) {
  return document + '/' + section + '/' + key;
}

// Texts that are spelled the same in English and in some other language.
const QSet<QString>& SameInEnglish() {
  // Problems skips its "still the English text" check only for these exact strings; " Error %d"
  // must match with its leading space.
  static const QSet<QString> kWords = {"OK", "Version", "Firmware", "Link", "No", " Error %d"};
  return kWords;
}

}  // namespace

bool TextTable::Load(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
    return false;
  }
  // Clearing first makes a second Load replace the table; after an error return, the rows read
  // before the bad line stay loaded.
  m_rows.clear();
  m_index.clear();
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  for (int n = 0; n < lines.size(); ++n) {
    QString line = lines[n];
    // Dropping the CR lets files with CRLF endings split the same way as LF ones.
    if (line.endsWith('\r')) {
      line.chop(1);
    }
    if (line.isEmpty() || line.startsWith('#')) {
      continue;
    }
    const QStringList cells = line.split('\t');
    // Every line needs exactly 20 cells: document, section, key, then 17 texts. Error messages
    // count lines from 1.
    if (cells.size() != 3 + kLanguageCount) {
      *error = QStringLiteral("%1:%2: %3 cells, expected %4")
                   .arg(path)
                   .arg(n + 1)
                   .arg(cells.size())
                   .arg(3 + kLanguageCount);
      return false;
    }
    Row row{cells[0], cells[1], cells[2], cells.mid(3)};
    const QString id = RowId(row.document, row.section, row.key);
    // A repeated id fails the whole load instead of replacing the earlier row.
    if (m_index.contains(id)) {
      *error = QStringLiteral("%1:%2: %3 appears twice").arg(path).arg(n + 1).arg(id);
      return false;
    }
    m_index.insert(id, int(m_rows.size()));
    m_rows.append(row);
  }
  return true;
}

QString TextTable::Text(const QString& document, QStringView section, QStringView key,
                        int languageIndex) const {
  const auto it = m_index.constFind(RowId(document, section.toString(), key.toString()));
  // A missing row and an out-of-range index both give an empty string.
  if (it == m_index.constEnd() || languageIndex < 0 || languageIndex >= kLanguageCount) {
    return {};
  }
  return m_rows[*it].texts[languageIndex];
}

QStringList TextTable::Keys(const QString& document, const QString& section) const {
  QStringList keys;
  for (const Row& row : m_rows) {
    if (row.document == document && row.section == section) {
      keys.append(row.key);
    }
  }
  return keys;
}

QStringList TextTable::Problems() const {
  QStringList problems;
  for (const Row& row : m_rows) {
    const QString id = RowId(row.document, row.section, row.key);
    const QString& english = row.texts[0];
    for (int language = 0; language < kLanguageCount; ++language) {
      const QString& text = row.texts[language];
      const QString where = QStringLiteral("%1 [language %2]").arg(id).arg(language);
      // A blank or whitespace-only cell is reported only as empty; the other checks are skipped
      // for that language.
      if (text.trimmed().isEmpty()) {
        problems.append(where + ": empty");
        continue;
      }
      if (text.count(QLatin1String("%d")) != english.count(QLatin1String("%d"))) {
        problems.append(where + ": \"%d\" differs from the English text");
      }
      // Numbered places (a version, a host, a status) are filled by number, in any order.
      for (char n = '1'; n <= '9'; ++n) {
        const QString place = QStringLiteral("%") + QLatin1Char(n);
        if (text.count(place) != english.count(place)) {
          problems.append(where + QStringLiteral(": \"%1\" differs from the English text").arg(place));
        }
      }
      // This counts the four-character escape, backslash r backslash n, not real line breaks.
      if (text.count(QLatin1String("\\r\\n")) != english.count(QLatin1String("\\r\\n"))) {
        problems.append(where + ": line breaks differ from the English text");
      }
      if (language != 0 && text == english && !SameInEnglish().contains(text)) {
        problems.append(where + ": still the English text");
      }
    }
  }
  return problems;
}

}  // namespace skindata
