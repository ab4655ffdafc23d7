#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace skindata {

// The translation table: one row per text key, one column per language. Rows are
// addressed by document ("app", "setup", "unins"), section and key.
class TextTable {
 public:
  // Reads the tab-separated table; on failure returns false and sets error.
  bool Load(const QString& path, QString* error);

  // The text in the language of that index; empty when the row is missing.
  QString Text(const QString& document, QStringView section, QStringView key, int languageIndex) const;

  // Keys of one section, in the order of the table.
  QStringList Keys(const QString& document, const QString& section) const;

  // Rules every translation keeps: no empty cell, the same "%d" and "\r\n" as the
  // English text, and no English text left in another language unless the word is
  // the same in both. Returns one line per broken rule.
  QStringList Problems() const;

  static constexpr int kLanguageCount = 17;

 private:
  struct Row {
    QString document, section, key;
    QStringList texts;
  };
  QList<Row> m_rows;
  QHash<QString, int> m_index;  // "document/section/key" -> row
};

}  // namespace skindata
