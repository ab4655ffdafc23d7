#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Points HOME, the XDG folders, TMPDIR and TARVIK_ROOT at a fresh temporary folder
// for the life of the object, so that a test never touches the real machine.
class TestEnvironment {
 public:
  TestEnvironment();
  ~TestEnvironment();
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;

  // The fresh folder, without a trailing slash.
  QString Root() const { return m_dir.path(); }
  // Root() + "/" + relative.
  QString Path(const QString& relative) const;

 private:
  QTemporaryDir m_dir;
  QList<QPair<QByteArray, QByteArray>> m_saved;
};

// A GoogleTest fixture that owns a TestEnvironment.
class IsolatedTest : public ::testing::Test {
 protected:
  TestEnvironment m_env;
};

// Writes bytes to a file, creating its folders; returns false on failure.
bool WriteTestFile(const QString& path, const QByteArray& bytes);
// The whole file, or an empty array when it cannot be read.
QByteArray ReadTestFile(const QString& path);
