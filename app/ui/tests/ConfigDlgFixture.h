#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

#include "app/ui/CConfigDlg.h"
#include "common/platform/ProcessLauncher.h"
#include "skin/SkinSet.h"
#include "tests/http/LoopbackHttpServer.h"
#include "tests/support/TestEnvironment.h"

inline const QByteArray kCatalog = "Demo Mouse,2516,0027,0,Mouse,DemoMouse,1.0\r\n";
inline const QByteArray kUpdateInfo = "1.2,http://127.0.0.1:1/update\r\n";

// Records what would have been started instead of starting it.
class RecordingLauncher final : public platform::ProcessLauncher {
 public:
  platform::LaunchResult Start(const platform::LaunchRequest& request) override;
  platform::LaunchResult Open(const platform::LaunchRequest& request) override;
  QStringList started;
  QStringList opened;
};

// Copies the files of the default skin that a start without a language word at the
// 960x540 resolution reads, with the catalog addresses pointed at SERVER.
void CopyProgramFolder(const QString& from, const QString& to, const LoopbackHttpServer& server);

// The main window on the generated program skin, with the catalog served from a
// loopback server and nothing started for real.
class ConfigDlg : public IsolatedTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Serve(const QByteArray& catalog, int catalogStatus, const QByteArray& update, int updateStatus);
  // Initialises the window and runs the start sequence without showing it. A popup takes the queued
  // answer; a probe answer left in the queue afterwards means no popup came.
  std::unique_ptr<CConfigDlg> Start();
  int RequestsFor(const QByteArray& target) const;

  LoopbackHttpServer m_server;
  RecordingLauncher m_launcher;
  SkinSet m_set;
  SkinSet* m_pPreviousSet = nullptr;
  QString m_strProgram;
  QString m_strData;
  bool m_bPopupShown = false;
};
