#include "common/UninstallList.h"

#include <map>

namespace {

const QString kFileSection = QStringLiteral("File");
const QString kPathSection = QStringLiteral("Path");
const QString kCountKey = QStringLiteral("NUM");

// A count read as the profile functions read integers: the leading decimal digits.
qint64 LeadingCount(const QString& text) {
  qsizetype digits = 0;
  while (digits < text.size() && digits < 12 && text.at(digits).isDigit()) {
    ++digits;
  }
  return text.left(digits).toLongLong();
}

// The values of keys 0 .. NUM-1 of one section in number order; the first entry of a
// key counts, as for a single read. Missing numbers are left out, so that a damaged
// count cannot make the list huge.
QStringList NumberedValues(const CIniFile& file, const QString& section) {
  const QList<std::pair<QString, QString>> entries = file.ReadSection(section);
  qint64 total = 0;
  for (const auto& [key, value] : entries) {
    if (key.compare(kCountKey, Qt::CaseInsensitive) == 0) {
      total = LeadingCount(value);
      break;
    }
  }
  std::map<qint64, QString> numbered;
  for (const auto& [key, value] : entries) {
    bool isNumber = false;
    const qint64 number = key.toLongLong(&isNumber);
    if (isNumber && number >= 0 && number < total && QString::number(number) == key) {
      numbered.try_emplace(number, value);
    }
  }
  QStringList values;
  values.reserve(qsizetype(numbered.size()));
  for (const auto& entry : numbered) {
    values.append(entry.second);
  }
  return values;
}

}  // namespace

void UninstallList::AddFile(const QString& path) {
  m_pending.append({kFileSection, QString::number(m_fileCounter++), path});
}

void UninstallList::AddFolder(const QString& folder) {
  m_pending.append({kPathSection, QString::number(m_pathCounter++), folder});
}

bool UninstallList::Flush() {
  const IniWriteResult result = m_file.WriteEntries(m_pending);
  if (!result.Ok()) {
    m_lastError = result.message;
    return false;
  }
  m_pending.clear();
  return true;
}

bool UninstallList::WriteCounts() {
  m_pending.append({kFileSection, kCountKey, QString::number(m_fileCounter)});
  m_pending.append({kPathSection, kCountKey, QString::number(m_pathCounter)});
  return Flush();
}

UninstallList::Records UninstallList::Read(const QString& path) {
  const CIniFile file(path);
  return {NumberedValues(file, kFileSection), NumberedValues(file, kPathSection)};
}
