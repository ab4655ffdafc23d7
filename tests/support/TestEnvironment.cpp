/*
 * Points the home, XDG, temp and root variables at folders inside a QTemporaryDir for the object's
 * life, and puts their old values back in the destructor.
 */
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char* const kIsolatedVariables[] = {
    "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
    "XDG_DESKTOP_DIR", "TMPDIR", "TARVIK_ROOT"};

}  // namespace

TestEnvironment::TestEnvironment() {
  for (const char* name : kIsolatedVariables) {
    // qgetenv gives a null array for an unset variable, and the destructor uses that to unset the
    // variable rather than set it empty.
    m_saved.append({name, qgetenv(name)});
  }
  const QString root = m_dir.path();
  const auto set = [&](const char* name, const QString& sub) {
    const QString path = root + "/" + sub;
    QDir().mkpath(path);
    qputenv(name, QFile::encodeName(path));
  };
  set("HOME", "home");
  set("XDG_DATA_HOME", "home/.local/share");
  set("XDG_CONFIG_HOME", "home/.config");
  set("XDG_CACHE_HOME", "home/.cache");
  set("XDG_RUNTIME_DIR", "runtime");
  set("XDG_DESKTOP_DIR", "home/Desktop");
  set("TMPDIR", "tmp");
  set("TARVIK_ROOT", "machine");
  // The runtime folder is limited to its owner, mode 0700, as the XDG spec asks of
  // XDG_RUNTIME_DIR.
  QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TestEnvironment::~TestEnvironment() {
  for (const auto& [name, value] : m_saved) {
    if (value.isNull()) {
      qunsetenv(name.constData());
    } else {
      qputenv(name.constData(), value);
    }
  }
}

QString TestEnvironment::Path(const QString& relative) const { return Root() + "/" + relative; }

bool WriteTestFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // True only when the whole array was written.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray ReadTestFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
