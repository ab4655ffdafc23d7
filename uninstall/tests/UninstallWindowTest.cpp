#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTest>

#include <gtest/gtest.h>

#include "common/IniFile.h"
#include "common/SetupLog.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "uninstall/ButtonPos.h"
#include "uninstall/CQX5_UninstallApp.h"
#include "uninstall/CQX5_UninstallDlg.h"
#include "uninstall/core/Removal.h"

namespace {

TEST(ButtonPosTest, ReadsTheSevenFieldsAsTheListFilesAlwaysHaveBeenRead) {
  struct Case {
    const char* value;
    int height;
    QRect rect;
    const char* face;
    bool flag;
  };
  const Case cases[] = {
      {"20,10,10,200,40,Noto Sans,FALSE", 20, QRect(10, 10, 200, 40), "Noto Sans", false},
      // Without the seventh field the face is what stands between the last two commas.
      {"20,10,10,200,40,Noto Sans", 20, QRect(10, 10, 200, 40), "40", false},
      {"14,1,2,3,4,Face,TRUE", 14, QRect(1, 2, 3, 4), "Face", true},
      // A number that is not there stops the reading of the rectangle.
      {"9,5,x,7,8,Face,FALSE", 9, QRect(5, 0, 0, 0), "Face", false},
      {"", 0, QRect(), "", false},
      {"abc", 0, QRect(), "", false},
  };
  for (const Case& c : cases) {
    const ButtonPos pos = ButtonPos::Parse(QString::fromUtf8(c.value));
    EXPECT_EQ(pos.fontHeight, c.height) << c.value;
    EXPECT_EQ(pos.rect, c.rect) << c.value;
    EXPECT_EQ(pos.face, QString::fromUtf8(c.face)) << c.value;
    EXPECT_EQ(pos.flag, c.flag) << c.value;
  }
}

TEST(ButtonPosTest, TheEscapedLineBreakBecomesALineBreak) {
  EXPECT_EQ(ExpandLineBreaks(QStringLiteral("One\\r\\nTwo\\nThree\\r")),
            QStringLiteral("One\nTwo\\nThree\\r"));
}

TEST(ButtonPosTest, TheClosingButtonIsCentredUnderTheText) {
  struct Case {
    QRect text;
    QRect button;
    QRect expected;
  };
  const Case cases[] = {
      {QRect(60, 100, 680, 170), QRect(412, 306, 120, 44), QRect(340, 306, 120, 44)},
      // A text place off the window's middle: under the text, not the window.
      {QRect(20, 80, 600, 120), QRect(430, 300, 120, 40), QRect(260, 300, 120, 40)},
      // No text place: the window's middle.
      {QRect(), QRect(412, 306, 120, 44), QRect(340, 306, 120, 44)},
      {QRect(60, 100, 680, 170), QRect(), QRect()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClosingButtonRect(c.text, c.button, 800), c.expected) << c.text.x() << ',' << c.button.x();
  }
}

TEST(UninstallAppTest, DebugOnlyAsTheFirstArgumentInAnyCase) {
  EXPECT_TRUE(CQX5_UninstallApp::IsDebugRequested({"unins", "DEBUG"}));
  EXPECT_TRUE(CQX5_UninstallApp::IsDebugRequested({"unins", "debug", "x"}));
  EXPECT_FALSE(CQX5_UninstallApp::IsDebugRequested({"unins", "x", "debug"}));
  EXPECT_FALSE(CQX5_UninstallApp::IsDebugRequested({"unins"}));
}

// Rows of IMAGE inside RECT that hold a pixel of COLOUR, as runs of rows.
int InkBands(const QImage& image, const QRect& rect, const QColor& background) {
  int bands = 0;
  bool inBand = false;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    bool ink = false;
    for (int x = rect.left(); x <= rect.right() && !ink; ++x) {
      ink = image.pixelColor(x, y) != background;
    }
    bands += ink && !inBand ? 1 : 0;
    inBand = ink;
  }
  return bands;
}

TEST(UninstallTextTest, AnEscapedLineBreakDrawsTwoLines) {
  QImage one(300, 120, QImage::Format_RGB32);
  one.fill(Qt::white);
  QImage two = one;
  ButtonPos place = ButtonPos::Parse(QStringLiteral("20,0,0,300,120,Noto Sans,FALSE"));
  CQX5_UninstallDlg::DrawPlaceText(one, place, QStringLiteral("Alpha Beta"), Qt::black);
  CQX5_UninstallDlg::DrawPlaceText(two, place, ExpandLineBreaks(QStringLiteral("Alpha\\r\\nBeta")),
                                   Qt::black);
  EXPECT_EQ(InkBands(one, place.rect, Qt::white), 1);
  EXPECT_EQ(InkBands(two, place.rect, Qt::white), 2);
}

class UninstallDlgTest : public IsolatedTest {
 protected:
  QString WriteList(const QByteArray& text) {
    QDir().mkpath(m_env.Path("unist"));
    const QString path = m_env.Path("unist/uninsTarvik Wenlo.dat");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  static QByteArray List() {
    return "[STRING]\n1=Remove it?\n2=Uninstall\n3=Gone.\\r\\nThanks.\n4=Not all gone.\\r\\nAgain.\n"
           "YES=Yes\nNO=No\nOK=Fine\n"
           "[BUTTONPOS]\nTITLE=16,20,10,400,30,Noto Sans,FALSE\nMAIN=18,20,80,600,120,Noto Sans,FALSE\n"
           "CLOSE=0,760,8,30,30,,FALSE\nYES=18,250,300,120,40,Noto Sans,FALSE\n"
           "NO=18,430,300,120,40,Noto Sans,FALSE\n";
  }
  // The closing page of the list at LISTPATH with its text KEY, drawn as the window draws it.
  static QImage ClosingPage(const QString& listPath, const char* key) {
    QImage page = QImage(":/uninstall/Uninstall131.bmp").convertToFormat(QImage::Format_RGB32);
    const CIniFile list(listPath);
    const auto place = [&](const char* name) {
      return ButtonPos::Parse(list.ReadString("BUTTONPOS", name, ""));
    };
    const auto text = [&](const char* name) { return ExpandLineBreaks(list.ReadString("STRING", name, "")); };
    CQX5_UninstallDlg::DrawPlaceText(page, place("TITLE"), text("2"), QColor(255, 255, 255));
    CQX5_UninstallDlg::DrawPlaceText(page, place("MAIN"), text(key), QColor(86, 86, 86));
    return page;
  }
};

TEST_F(UninstallDlgTest, YesRemovesOnceAndShowsTheClosingPageWithOk) {
  int removals = 0;
  const QString list = WriteList(List());
  CQX5_UninstallDlg dialog(list, false, [&] { return ++removals > 0; });
  dialog.show();
  ASSERT_EQ(dialog.size(), QSize(800, 394));
  EXPECT_EQ(dialog.pos(), QPoint(0, 0));
  EXPECT_EQ(dialog.YesButton().geometry(), QRect(250, 300, 120, 40));
  EXPECT_EQ(dialog.CloseButton().geometry(), QRect(760, 8, 30, 30));
  EXPECT_EQ(dialog.NoButton().Caption(), QStringLiteral("No"));
  EXPECT_EQ(dialog.YesButton().m_nFontHeight, 18);
  EXPECT_EQ(dialog.YesButton().FontFace(), QStringLiteral("Noto Sans"));
  const QImage confirm = dialog.CurrentPage();
  // The texts are drawn into the page.
  EXPECT_NE(confirm, QImage(":/uninstall/Uninstall133.bmp").convertToFormat(QImage::Format_RGB32));

  QTest::mouseClick(&dialog.YesButton(), Qt::LeftButton);
  EXPECT_EQ(removals, 1);
  EXPECT_TRUE(dialog.IsRemoved());
  EXPECT_TRUE(dialog.IsComplete());
  EXPECT_EQ(dialog.CurrentPage(), ClosingPage(list, "3"));
  EXPECT_FALSE(dialog.YesButton().isVisible());
  EXPECT_EQ(dialog.NoButton().Caption(), QStringLiteral("Fine"));
  // OK leaves No's place for the middle under the text (20..620), keeping its size.
  EXPECT_EQ(dialog.NoButton().geometry(), QRect(260, 300, 120, 40));
  EXPECT_NE(dialog.CurrentPage(), confirm);
  EXPECT_TRUE(dialog.isVisible());

  QTest::mouseClick(&dialog.NoButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(removals, 1);
}

// The removal handles events while it waits for the product to close; clicks and a
// close request arriving meanwhile change nothing.
TEST_F(UninstallDlgTest, TheWindowDoesNotReactWhileTheRemovalRuns) {
  int removals = 0;
  CQX5_UninstallDlg* window = nullptr;
  CQX5_UninstallDlg dialog(WriteList(List()), false, [&] {
    ++removals;
    QTest::mouseClick(&window->YesButton(), Qt::LeftButton);
    QTest::mouseClick(&window->NoButton(), Qt::LeftButton);
    QTest::mouseClick(&window->CloseButton(), Qt::LeftButton);
    window->close();
    return true;
  });
  window = &dialog;
  dialog.show();
  QTest::mouseClick(&dialog.YesButton(), Qt::LeftButton);
  EXPECT_EQ(removals, 1);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.IsRemoved());
  EXPECT_TRUE(dialog.NoButton().isEnabled());
  QTest::mouseClick(&dialog.NoButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
}

// Escape reaches the window as reject() and done(); while the removal runs, it and
// every other way to end the window (Return, accept, reject, done) change nothing.
TEST_F(UninstallDlgTest, EscapeAndEveryOtherWayToEndAreRefusedWhileTheRemovalRuns) {
  CQX5_UninstallDlg* window = nullptr;
  bool visibleAfterEscape = false;
  CQX5_UninstallDlg dialog(WriteList(List()), false, [&] {
    QTest::keyClick(window, Qt::Key_Escape);
    visibleAfterEscape = window->isVisible();
    QTest::keyClick(window, Qt::Key_Return);
    window->reject();
    window->accept();
    window->done(QDialog::Accepted);
    return true;
  });
  window = &dialog;
  const QSignalSpy finished(&dialog, &QDialog::finished);
  dialog.show();
  QTest::mouseClick(&dialog.YesButton(), Qt::LeftButton);
  EXPECT_TRUE(visibleAfterEscape);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(finished.count(), 0);
  EXPECT_TRUE(dialog.IsRemoved());
  // Once the removal is over, Escape ends the window as before.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(finished.count(), 1);
}

// The removal as the program runs it, with a registry store that cannot be read: the
// closing page says that the product could not be removed completely, the log says
// why, and the uninstaller with its list stays for a second run.
TEST_F(UninstallDlgTest, ADamagedStoreShowsTheIncompletePageAndKeepsTheUninstallerAndItsList) {
  const QString uninstaller = platform::SystemFolder() + "uninsTarvik Wenlo";
  const QString list = UninstallListPathFor(uninstaller);
  ASSERT_TRUE(WriteTestFile(uninstaller, "#uninstaller"));
  ASSERT_TRUE(WriteTestFile(list, List()));
  const platform::RegistryStore store;
  ASSERT_TRUE(WriteTestFile(store.StoreFile(platform::RegRoot::LocalMachine), "{ not json"));

  CQX5_UninstallDlg dialog(list, true, [&] { return CQX5_UninstallApp::RemoveProduct(uninstaller, true); });
  dialog.show();
  QTest::mouseClick(&dialog.YesButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog.IsRemoved());
  EXPECT_FALSE(dialog.IsComplete());
  EXPECT_EQ(dialog.CurrentPage(), ClosingPage(list, "4"));
  EXPECT_NE(dialog.CurrentPage(), ClosingPage(list, "3"));
  EXPECT_TRUE(QFileInfo::exists(uninstaller));
  EXPECT_TRUE(QFileInfo::exists(list));
  const QString log = QStringDecoder(QStringDecoder::Utf16LE)(
      ReadTestFile(platform::DesktopFolder() + kSetupLogFileName).mid(2));
  EXPECT_TRUE(log.contains("Not removed:")) << log.toStdString();
  EXPECT_TRUE(log.contains("Uninstall Incomplete")) << log.toStdString();
}

TEST_F(UninstallDlgTest, NoClosesWithoutRemoving) {
  int removals = 0;
  CQX5_UninstallDlg dialog(WriteList(List()), false, [&] { return ++removals > 0; });
  dialog.show();
  QTest::mouseClick(&dialog.NoButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(removals, 0);
}

// Pixels of IMAGE's outer 3-pixel frame (where a button's ring is, away from its red
// caption) that are the skin's accent red, or close to it.
int AccentRingPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (x >= 3 && x < image.width() - 3 && y >= 3 && y < image.height() - 3) {
        continue;
      }
      const QColor pixel = image.pixelColor(x, y);
      count += pixel.red() > 150 && pixel.green() < 80 && pixel.blue() < 90 ? 1 : 0;
    }
  }
  return count;
}

// The uninstall list the package ships for LANGUAGE.
QString ShippedList(const char* language) {
  return QStringLiteral(TARVIK_SETUP_PACKAGE "Setup/unist/Lang/%1/uninsTarvik Wenlo.dat")
      .arg(QString::fromLatin1(language));
}

TEST_F(UninstallDlgTest, ShippedListsCaptionTheChoicesUninstallAndCancel) {
  struct Case {
    const char* language;
    const char* remove;
    const char* keep;
  };
  const Case cases[] = {
      {"EN", "Uninstall", "Cancel"},
      {"German", "Deinstallieren", "Abbrechen"},
      {"Japanese", "アンインストール", "キャンセル"},
      {"Russian", "Удалить", "Отмена"},
      {"Thailand", "ถอนการติดตั้ง", "ยกเลิก"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(QFileInfo::exists(ShippedList(c.language)))
        << c.language << ": build the program-folder target";
    int removals = 0;
    CQX5_UninstallDlg dialog(ShippedList(c.language), false, [&] { return ++removals > 0; });
    dialog.show();
    EXPECT_EQ(dialog.YesButton().Caption(), QString::fromUtf8(c.remove)) << c.language;
    EXPECT_EQ(dialog.NoButton().Caption(), QString::fromUtf8(c.keep)) << c.language;
    // The captions changed, not what the buttons do: the removal is still behind Yes.
    QTest::mouseClick(&dialog.NoButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible()) << c.language;
    EXPECT_EQ(removals, 0) << c.language;
  }
}

TEST_F(UninstallDlgTest, TheDefaultRingSitsOnTheSafeChoice) {
  CQX5_UninstallDlg dialog(ShippedList("EN"), false, {});
  dialog.show();
  // Both buttons at rest: only Cancel carries the accent ring.
  const int onCancel = AccentRingPixels(dialog.NoButton().grab().toImage());
  const int onUninstall = AccentRingPixels(dialog.YesButton().grab().toImage());
  EXPECT_GT(onCancel, dialog.NoButton().width() + dialog.NoButton().height());
  EXPECT_LT(onUninstall, onCancel / 10) << onUninstall << " against " << onCancel;
}

TEST_F(UninstallDlgTest, AMissingListStillShowsThePicturesWithoutButtons) {
  CQX5_UninstallDlg dialog(m_env.Path("none/uninsTarvik Wenlo.dat"), false, {});
  dialog.show();
  EXPECT_EQ(dialog.size(), QSize(800, 394));
  EXPECT_EQ(dialog.CurrentPage(),
            QImage(":/uninstall/Uninstall133.bmp").convertToFormat(QImage::Format_RGB32));
  EXPECT_FALSE(dialog.YesButton().isVisible());
  EXPECT_FALSE(dialog.NoButton().isVisible());
}

TEST_F(UninstallDlgTest, BothFontsAreThereWhileTheWindowLivesAndReleasedWhenItCloses) {
  QList<int> ids;
  QStringList families;
  {
    CQX5_UninstallDlg dialog(WriteList(List()), false, {});
    ids = dialog.Fonts().Ids();
    ASSERT_EQ(ids.size(), 2);
    for (const int id : ids) {
      families += QFontDatabase::applicationFontFamilies(id);
    }
    EXPECT_TRUE(families.contains(QStringLiteral("Noto Sans"))) << families.join(',').toStdString();
    EXPECT_TRUE(families.contains(QStringLiteral("Roboto Condensed"))) << families.join(',').toStdString();
    dialog.show();
    dialog.close();
    EXPECT_TRUE(dialog.Fonts().Ids().isEmpty());
  }
  for (const int id : ids) {
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).isEmpty());
  }
}

TEST(ResourceFontsTest, ARefusedFontIsTriedAgainAndReportedOnce) {
  CResourceFonts fonts;
  int attempts = 0;
  int reports = 0;
  fonts.SetAdder([&](const QByteArray&) { return ++attempts == 2 ? 7 : -1; });
  fonts.SetReporter([&](QWidget*) { ++reports; });
  fonts.SetRetryWait(0);
  EXPECT_EQ(fonts.Add(":/uninstall/NotoSans-Regular_3.ttf", nullptr), 7);
  EXPECT_EQ(reports, 0);

  attempts = 0;
  fonts.SetAdder([&](const QByteArray&) { return ++attempts, -1; });
  EXPECT_EQ(fonts.Add(":/uninstall/NotoSans-Regular_3.ttf", nullptr), -1);
  EXPECT_EQ(attempts, CResourceFonts::kAttempts);
  EXPECT_EQ(reports, 1);
  // A resource that is not there is left out without a word.
  EXPECT_EQ(fonts.Add(":/uninstall/None.ttf", nullptr), -1);
  EXPECT_EQ(reports, 1);
  fonts.SetAdder({});
  fonts.RemoveAll();
}

}  // namespace
