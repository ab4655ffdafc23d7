/*
 * Adds fonts from Qt resources as application fonts through a replaceable adder, and retries a
 * refused font after a wait before reporting it once. The ids it keeps let RemoveAll, which the
 * destructor also runs, release just those fonts.
 */
#include "uninstall/ResourceFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>
#include <QThread>

CResourceFonts::CResourceFonts()
    : m_add([](const QByteArray& data) { return QFontDatabase::addApplicationFontFromData(data); }),
      m_report([](QWidget* owner) {
        QMessageBox::critical(owner, QStringLiteral("Error"), QStringLiteral("Font add fails"));
      }) {}

CResourceFonts::~CResourceFonts() { RemoveAll(); }

int CResourceFonts::Add(const QString& resource, QWidget* owner) {
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly)) {
    return -1;
  }
  const QByteArray data = file.readAll();
  // With kAttempts at 3 and the default 1000 ms wait, a font that is refused every time costs two
  // waits, about 2 s, before the report.
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    const int id = m_add(data);
    if (id >= 0) {
      m_ids.append(id);
      return id;
    }
    if (attempt < kAttempts) {
      // The font system may be busy at start-up; a later try can succeed.
      QThread::msleep(static_cast<unsigned long>(m_nRetryWaitMs));
    }
  }
  m_report(owner);
  return -1;
}

void CResourceFonts::RemoveAll() {
  for (const int id : std::as_const(m_ids)) {
    QFontDatabase::removeApplicationFont(id);
  }
  // Clearing the ids makes a later call, such as the destructor's after the window's close, do
  // nothing.
  m_ids.clear();
}
