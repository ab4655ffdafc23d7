/*
 * Tests DlgDownload against a loopback HTTP server: an invisible auto-mode run, a download started
 * by hand, stopping, an invalid URL, the proxy dialog, and the progress slider and busy popup.
 * Each test runs the dialog with DoModal, and a 20-second reject timer ends any run that never
 * finishes on its own. Work inside the modal loop is scheduled with QTimer single shots or polling
 * timers. The fixture clears the proxy environment variables before each test, so requests go
 * straight to the server.
 */
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/ui/DlgDownload.h"
#include "app/ui/DlgSetProxy.h"
#include "tests/http/LoopbackHttpServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

template <typename Widget = QWidget>
Widget* Find(QWidget* dialog, const char* id) {
  // findChild matches by objectName and gives nullptr for a missing name or another widget type.
  // Callers use the result without checking it.
  return dialog->findChild<Widget*>(QString::fromLatin1(id));
}

QString Text(QWidget* dialog, const char* id) { return Find<QLabel>(dialog, id)->text(); }

// Runs ACTION on the next modal dialog once it is open.
void OnNextModal(std::function<void(QWidget*)> action) {
  // DoModal and exec block their caller, so the action has to run from the nested event loop. The
  // timer checks for the dialog every 10 ms.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, action] {
    QWidget* modal = QApplication::activeModalWidget();
    // Only a DlgSetProxy counts, so any other modal widget is left alone.
    if (modal != nullptr && qobject_cast<DlgSetProxy*>(modal) != nullptr) {
      // Polling stops before the action runs, so an action that blocks or opens another modal is
      // not run twice.
      poll->stop();
      poll->deleteLater();
      action(modal);
    }
  });
  poll->start(10);
}

// Records the position it is given and counts repaints instead of drawing.
class FakeSlider : public DownloadProgressBar {
 public:
  int GetPos() const override { return m_nPos; }
  void SetPos(int nPos) override { m_nPos = nPos; }
  void Repaint() override { ++m_nRepaints; }
  int m_nPos = 0;
  int m_nRepaints = 0;
};

class FakePopup : public DownloadLoadingPopup {
 public:
  void SetProgress(int nPercent) override { values.push_back(nPercent); }
  std::vector<int> values;
};

class DlgDownloadTest : public IsolatedTest {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"}) qunsetenv(name);
    ASSERT_TRUE(m_server.Start());
  }
  LoopbackHttpServer m_server;
};

TEST_F(DlgDownloadTest, AutoModeDownloadsInvisiblyAndShowsTheResult) {
  // A 5000-byte body is expected to show as "5 KB".
  const QByteArray body(5000, 'z');
  m_server.SetReply("/file", {200, {}, body});
  const QString path = m_env.Path("file.bin");
  DlgDownload dlg;
  dlg.SetUrl(m_server.Url("/file"));
  dlg.SetSavePath(path);
  dlg.SetAutoRun(true);
  bool onScreen = true;
  bool heardByScreenReaders = true;
  // The check runs at 50 ms, while the auto-mode dialog is still inside its modal loop.
  QTimer::singleShot(50, [&] {
    // This is false only when the dialog is marked not to show and also has an empty geometry.
    onScreen = !dlg.testAttribute(Qt::WA_DontShowOnScreen) || dlg.geometry() != QRect(0, 0, 0, 0);
    QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(&dlg);
    // This is false only when an accessible interface exists, reports itself invisible and has no
    // children.
    heardByScreenReaders = seen == nullptr || !seen->state().invisible || seen->childCount() != 0;
  });
  QTimer::singleShot(20000, &dlg, &QDialog::reject);

  dlg.DoModal();

  EXPECT_FALSE(onScreen);
  EXPECT_FALSE(heardByScreenReaders);
  EXPECT_EQ(dlg.Result(), QString("Success"));
  EXPECT_EQ(ReadTestFile(path), body);
  EXPECT_EQ(Text(&dlg, "1300"), QString("Success"));
  EXPECT_EQ(Text(&dlg, "1301"), QString("5 KB"));
  EXPECT_EQ(Text(&dlg, "1302"), QString("5 KB (100%)"));
  // In auto mode the digest label stays empty.
  EXPECT_EQ(Text(&dlg, "1306"), QString());  // nobody sees it: not computed
  EXPECT_TRUE(Find<QPlainTextEdit>(&dlg, "1800")->toPlainText().startsWith("GET /file HTTP/1.1"));
  EXPECT_TRUE(Find<QPushButton>(&dlg, "1500")->isEnabled());
  EXPECT_EQ(Find<QPushButton>(&dlg, "1")->text(), QString("Download"));
  EXPECT_EQ(m_server.LastHeader("Referer"), QByteArray("http://localhost/"));
}

TEST_F(DlgDownloadTest, ADownloadStartedByHandShowsTheMd5AndWritesNothing) {
  m_server.SetReply("/file", {200, {}, "abc"});
  DlgDownload dlg;
  dlg.SetUrl(m_server.Url("/file"));
  dlg.SetSavePath(m_env.Path("file.bin"));
  // A zero-delay shot clicks the button once DoModal's event loop is running.
  QTimer::singleShot(0, [&] { Find<QPushButton>(&dlg, "1")->click(); });
  auto* finished = new QTimer(&dlg);
  // A download started by hand does not close the dialog, so this timer closes it once the status
  // label reads "Success".
  QObject::connect(finished, &QTimer::timeout, [&] {
    if (Text(&dlg, "1300") == "Success") dlg.reject();
  });
  finished->start(10);
  QTimer::singleShot(20000, &dlg, &QDialog::reject);
  dlg.DoModal();
  EXPECT_EQ(Text(&dlg, "1300"), QString("Success"));
  EXPECT_EQ(Text(&dlg, "1306"), QString("900150983cd24fb0d6963f7d28e17f72"));
  EXPECT_TRUE(dlg.Result().isEmpty());
  EXPECT_FALSE(QFile::exists(m_env.Path("file.bin")));
}

TEST_F(DlgDownloadTest, ClosingWhileRunningStopsTheDownload) {
  HttpReply stalls{200, {}, QByteArray(5000, 's')};
  // The stalled reply keeps the download running when the 400 ms timer rejects the dialog.
  stalls.stallAfter = 10;
  m_server.SetReply("/stalls", stalls);
  DlgDownload dlg;
  dlg.SetUrl(m_server.Url("/stalls"));
  dlg.SetSavePath(m_env.Path("file.bin"));
  dlg.SetAutoRun(true);
  QString captionWhileRunning;
  QTimer::singleShot(400, [&] {
    captionWhileRunning = Find<QPushButton>(&dlg, "1")->text();
    dlg.reject();
  });
  dlg.DoModal();
  EXPECT_EQ(captionWhileRunning, QString("Stop"));
  EXPECT_EQ(Text(&dlg, "1300"), QString("User Stoped"));
  EXPECT_TRUE(dlg.Result().isEmpty());
  // Stopping also drops the task's request from the driver.
  EXPECT_EQ(dlg.Driver().FindRequest(dlg.TaskId()), nullptr);
  EXPECT_FALSE(QFile::exists(m_env.Path("file.bin")));
}

TEST_F(DlgDownloadTest, AnInvalidUrlGetsATipAndEndsAnAutoDownload) {
  DlgDownload dlg;
  dlg.SetUrl("no scheme here");
  dlg.SetSavePath(m_env.Path("file.bin"));
  dlg.SetAutoRun(true);
  QTimer::singleShot(20000, &dlg, &QDialog::reject);
  dlg.DoModal();
  EXPECT_EQ(dlg.Result(), QString("This url is not valid!"));
  EXPECT_EQ(Find<QLineEdit>(&dlg, "1200")->toolTip(), QString("error\nThis url is not valid!"));
  EXPECT_TRUE(m_server.Requests().isEmpty());
}

TEST_F(DlgDownloadTest, TheProxyDialogChangesTheRequestOnlyWhenAccepted) {
  // The reply is keyed by the absolute URL, because a request sent through a proxy carries the
  // full URL. The loopback server acts as that proxy.
  m_server.SetReply("http://tarvik.invalid/file", {200, {}, "proxied"});
  DlgDownload dlg;
  dlg.SetUrl("http://tarvik.invalid/file");
  dlg.SetSavePath(m_env.Path("file.bin"));
  const quint16 port = m_server.Port();

  // Cancel after editing changes nothing.
  OnNextModal([](QWidget* proxy) {
    Find<QLineEdit>(proxy, "1200")->setText("10.0.0.1");
    Find<QPushButton>(proxy, "2")->click();
  });
  // The click opens the proxy dialog modally. The queued action runs inside it, and the click
  // returns once that dialog has closed.
  Find<QPushButton>(&dlg, "1501")->click();
  EXPECT_TRUE(dlg.Driver().RequestInfo().m_strProxyHost.isEmpty());
  // 80 is the port the request info starts with.
  EXPECT_EQ(dlg.Driver().RequestInfo().m_nProxyPort, 80);

  // A port that is not an integer keeps the dialog open; a good one is taken.
  bool stayedOpen = false;
  OnNextModal([&stayedOpen, port](QWidget* proxy) {
    Find<QLineEdit>(proxy, "1200")->setText("127.0.0.1");
    Find<QLineEdit>(proxy, "1201")->setText("80a");
    Find<QLineEdit>(proxy, "1202")->setText("user");
    Find<QLineEdit>(proxy, "1203")->setText("secret");
    Find<QPushButton>(proxy, "1")->click();
    // This is read right after the click on "80a", before the good port is entered.
    stayedOpen = proxy->isVisible() && Find<QLabel>(proxy, "portError")->text() == "Please enter an integer.";
    Find<QLineEdit>(proxy, "1201")->setText(QString::number(port));
    Find<QPushButton>(proxy, "1")->click();
  });
  Find<QPushButton>(&dlg, "1501")->click();
  EXPECT_TRUE(stayedOpen);
  const HttpRequestInfo& info = dlg.Driver().RequestInfo();
  EXPECT_EQ(info.m_strProxyHost, QString("127.0.0.1"));
  EXPECT_EQ(info.m_nProxyPort, port);
  EXPECT_EQ(info.m_strProxyUsername, QString("user"));
  EXPECT_EQ(info.m_strProxyPassword, QString("secret"));

  dlg.SetAutoRun(true);
  QTimer::singleShot(20000, &dlg, &QDialog::reject);
  dlg.DoModal();
  EXPECT_EQ(dlg.Result(), QString("Success"));
  EXPECT_EQ(ReadTestFile(m_env.Path("file.bin")), QByteArray("proxied"));
  // This is Basic authentication with the Base64 of "user:secret".
  EXPECT_EQ(m_server.LastHeader("Proxy-Authorization"), "Basic " + QByteArray("user:secret").toBase64());
}

TEST_F(DlgDownloadTest, TheSliderAndBusyPopupFollowThePercentage) {
  // A chunked reply has no Content-Length, so the dialog cannot work out a percentage.
  HttpReply noLength{200, {"Transfer-Encoding: chunked"}, "5\r\nhello\r\n0\r\n\r\n"};
  noLength.sendContentLength = false;
  m_server.SetReply("/file", {200, {}, QByteArray(70000, 'p')});
  m_server.SetReply("/unknown", noLength);
  // A new dialog, slider and popup are made for each reply.
  for (const bool known : {true, false}) {
    FakeSlider slider;
    FakePopup popup;
    DlgDownload dlg;
    dlg.SetUrl(m_server.Url(known ? "/file" : "/unknown"));
    dlg.SetSavePath(m_env.Path("file.bin"));
    dlg.SetProgressBar(&slider);
    dlg.SetLoadingDlg(&popup);
    dlg.SetAutoRun(true);
    QTimer::singleShot(20000, &dlg, &QDialog::reject);
    dlg.DoModal();
    EXPECT_EQ(dlg.Result(), QString("Success"));
    // The slider ends at 100 even when the length is unknown.
    EXPECT_EQ(slider.m_nPos, 100) << known;
    EXPECT_GE(slider.m_nRepaints, 1) << known;
    if (known) {
      ASSERT_FALSE(popup.values.empty());
      EXPECT_EQ(popup.values.back(), 100);
    } else {
      EXPECT_TRUE(popup.values.empty());  // no length, no percentage
    }
  }
}

TEST(DlgSetProxy, HidesThePasswordAndShowsTheFields) {
  HttpRequestInfo info;
  info.m_strProxyHost = "proxy.test";
  info.m_nProxyPort = 3128;
  info.m_strProxyPassword = "pw";
  // The dialog fills its fields from the given request info.
  DlgSetProxy dlg(info);
  EXPECT_EQ(dlg.windowTitle(), QString("Set Proxy"));
  EXPECT_EQ(Find<QLineEdit>(&dlg, "1200")->text(), QString("proxy.test"));
  EXPECT_EQ(Find<QLineEdit>(&dlg, "1201")->text(), QString("3128"));
  EXPECT_EQ(Find<QLineEdit>(&dlg, "1203")->echoMode(), QLineEdit::Password);
}

}  // namespace
