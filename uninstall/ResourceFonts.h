#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The fonts the uninstaller carries inside its program file, made available to this
// process only while its window lives (application fonts, added from memory).
class CResourceFonts {
 public:
  // Adds font bytes and returns the font id, or -1 when the font is refused.
  using Adder = std::function<int(const QByteArray& data)>;
  // Tells the user that a font could not be added (owner window given).
  using Reporter = std::function<void(QWidget* owner)>;

  static constexpr int kAttempts = 3;
  static constexpr int kRetryWaitMs = 1000;

  CResourceFonts();
  ~CResourceFonts();
  CResourceFonts(const CResourceFonts&) = delete;
  CResourceFonts& operator=(const CResourceFonts&) = delete;

  // For tests: how fonts are added, how a refusal is reported, how long between tries.
  void SetAdder(Adder adder) { m_add = std::move(adder); }
  void SetReporter(Reporter reporter) { m_report = std::move(reporter); }
  void SetRetryWait(int ms) { m_nRetryWaitMs = ms; }

  // Adds the font of the Qt resource RESOURCE. A missing resource is left out
  // silently; a font refused kAttempts times is reported once and left out. Returns
  // the font id or -1.
  int Add(const QString& resource, QWidget* owner);
  // Releases every font added here.
  void RemoveAll();
  const QList<int>& Ids() const { return m_ids; }

 private:
  Adder m_add;
  Reporter m_report;
  int m_nRetryWaitMs = kRetryWaitMs;
  QList<int> m_ids;
};
