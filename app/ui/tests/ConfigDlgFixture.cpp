/*
 * Supports tests of the main window (CConfigDlg) by copying the generated program skin into a test
 * folder, with its catalog addresses pointed at a loopback HTTP server, and replacing process
 * launching with a recorder. SetUp installs the test skin set and launcher; TearDown puts back the
 * previous skin set, clears the launcher and turns debug mode off. Serve sets the two catalog
 * replies, and Start then drives the window's start sequence.
 */
#include "app/ui/tests/ConfigDlgFixture.h"

#include <QDir>
#include <QDirIterator>

#include "app/core/DebugMode.h"
#include "skin/widgets/PopupAnswer.h"

platform::LaunchResult RecordingLauncher::Start(const platform::LaunchRequest& request) {
  // Program and arguments are joined by spaces. Open builds its string by concatenation, so with
  // no arguments it records "prog " with a trailing space, while Start records "prog".
  started.append((QStringList{request.program} + request.arguments).join(' '));
  return {true, 0, 1, {}};
}

platform::LaunchResult RecordingLauncher::Open(const platform::LaunchRequest& request) {
  opened.append(request.program + ' ' + request.arguments.join(' '));
  return {true, 0, 1, {}};
}

void CopyProgramFolder(const QString& from, const QString& to, const LoopbackHttpServer& server) {
  QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = QDir(from).relativeFilePath(path);
    // Relative paths from QDir use "/", so these prefixes match on every platform.
    if (relative.startsWith("Lang/") || relative.startsWith("Skins/1366x768/") ||
        relative.startsWith("Skins/1920x1080/")) {
      continue;
    }
    QByteArray bytes = ReadTestFile(path);
    if (relative == "Strings.xml") {
      bytes.replace("http://127.0.0.1:8765/DeviceInfoList.csv", server.Url("/DeviceInfoList.csv").toUtf8());
      bytes.replace("http://127.0.0.1:8765/DownloadInfo.csv", server.Url("/DownloadInfo.csv").toUtf8());
    }
    // A failing ASSERT here returns only from this helper, and SetUp goes on after it.
    ASSERT_TRUE(WriteTestFile(to + relative, bytes)) << relative.toStdString();
  }
}

void ConfigDlg::SetUp() {
  const QString skin = qEnvironmentVariable("TARVIK_TEST_PROGRAM_SKIN");
  ASSERT_FALSE(skin.isEmpty()) << "TARVIK_TEST_PROGRAM_SKIN names the generated program skin";
  // The server must be started before the copy, because Url needs its port.
  ASSERT_TRUE(m_server.Start());
  m_strProgram = m_env.Path("program/");
  CopyProgramFolder(skin, m_strProgram, m_server);
  m_strData = m_env.Path("home/.local/share/TarvikWenlo/");
  m_pPreviousSet = InstallSkinSetForTesting(&m_set);
  platform::SetLauncherForTesting(&m_launcher);
  ClearPopupAnswers();
}

void ConfigDlg::TearDown() {
  ClearPopupAnswers();
  platform::SetLauncherForTesting(nullptr);
  InstallSkinSetForTesting(m_pPreviousSet);
  SetDebugMode(false);
}

void ConfigDlg::Serve(const QByteArray& catalog, int catalogStatus, const QByteArray& update,
                      int updateStatus) {
  m_server.SetReply("/DeviceInfoList.csv", HttpReply{catalogStatus, {}, catalog});
  m_server.SetReply("/DownloadInfo.csv", HttpReply{updateStatus, {}, update});
}

std::unique_ptr<CConfigDlg> ConfigDlg::Start() {
  auto dlg = std::make_unique<CConfigDlg>();
  dlg->SetProgramFolder(m_strProgram);
  dlg->SetResolutionFolder("960x540/");
  // A probe answer is queued; if a popup takes it, TakeNextPopupAnswer finds the queue empty.
  SetNextPopupAnswer(1);
  dlg->InitDialog();
  dlg->RunStartSequence();
  m_bPopupShown = !TakeNextPopupAnswer("probe").has_value();
  return dlg;
}

int ConfigDlg::RequestsFor(const QByteArray& target) const {
  int n = 0;
  for (const QByteArray& request : m_server.Requests()) {
    // The space after the target keeps "/a" from matching "GET /ab ".
    n += request.startsWith("GET " + target + " ") ? 1 : 0;
  }
  return n;
}
