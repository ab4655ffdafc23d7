// The wizard built from the package the build lays out, rendered offscreen.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "common/platform/KnownFolders.h"
#include "common/platform/LockFile.h"
#include "common/platform/RegistryStore.h"
#include "common/platform/tests/LockHolder.h"
#include "setup/CQX5_SetupDlg.h"
#include "setup/core/Installation.h"
#include "setup/core/ProductNames.h"
#include "skin-data/Contrast.h"
#include "skin/SkinLookup.h"
#include "skin/SkinSet.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/PopupAnswer.h"
#include "tests/support/TestEnvironment.h"

namespace {

class SetupWizardTest : public IsolatedTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFileInfo(m_package + "Skins/960x540/SubMenu.jpg").isFile())
        << "build the program-folder target";
    m_wizard = std::make_unique<CQX5_SetupDlg>(m_package, QStringLiteral("960x540/"), false, m_store);
    m_wizard->show();
  }
  // The installation makes the destination the current folder, as before starting the
  // program; the next test must not start in a folder that is gone.
  void TearDown() override { QDir::setCurrent(m_savedFolder); }

  // The shown control KEY (several steps have a "TEXT_CONTENT1").
  CBitmapBtn* Control(const char* key) {
    for (CBitmapBtn* button : m_wizard->findChildren<CBitmapBtn*>(QString::fromLatin1(key))) {
      if (button->isVisible()) {
        return button;
      }
    }
    return nullptr;
  }
  void ClickControl(const char* key) {
    CBitmapBtn* button = Control(key);
    ASSERT_NE(button, nullptr) << key;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  }

  // Runs the wizard from the welcome step to the finish step, pressing Quit on the way.
  void Install() {
    ASSERT_TRUE(m_wizard->InitDialog());
    ClickControl("BUTTON_NEXT");
    ASSERT_EQ(m_wizard->Step(), CQX5_SetupDlg::kStepFolder);
    ClickControl("BUTTON_NEXT");
    ASSERT_EQ(m_wizard->Step(), CQX5_SetupDlg::kStepInstall);
    // Copying cannot be interrupted: Quit does nothing on this step.
    ClickControl("BUTTON_QUIT");
    ASSERT_TRUE(m_wizard->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_wizard->Step() == CQX5_SetupDlg::kStepFinish; }, 60000));
    EXPECT_TRUE(m_wizard->isVisible());
  }
  QString FinishText(const char16_t* key) { return SkinText(CurrentSkinSet().Strings(), u"FINISH", key); }

  const QString m_savedFolder = QDir::currentPath();
  const QString m_package = QStringLiteral(TARVIK_SETUP_PACKAGE);
  platform::RegistryStore m_store;
  std::unique_ptr<CQX5_SetupDlg> m_wizard;
};

// A writer gives up on a held lock soon, for as long as this object lives.
struct ShortLockWait {
  ShortLockWait() { platform::SetLockWaitForTesting(100); }
  ~ShortLockWait() { platform::SetLockWaitForTesting(-1); }
};

// The brightest pixel of IMAGE inside RECT.
QColor Brightest(const QImage& image, const QRect& rect) {
  QColor best(Qt::black);
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (skindata::RelativeLuminance(pixel) > skindata::RelativeLuminance(best)) {
        best = pixel;
      }
    }
  }
  return best;
}

TEST_F(SetupWizardTest, LanguageListShowsLightCaptionsOnItsDarkSurfaceInTheLanguageOrder) {
  ClickControl("BUTTON_SEL");
  CBtnMenu* list = m_wizard->LanguageList();
  ASSERT_NE(list, nullptr);

  std::vector<int> order;
  for (const BMPMENUINFO& item : list->Items()) {
    order.push_back(item.nCommandId);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 11, 12, 13, 14, 15}));

  // A row at rest: its surface dark, its caption readable on it.
  CBitmapListBtn* row = list->SlotButton(1);
  ASSERT_NE(row, nullptr);
  const QImage look = row->grab().toImage();
  const QColor surface = look.pixelColor(look.width() - 4, look.height() / 2);
  EXPECT_LT(skindata::RelativeLuminance(surface), 0.1) << qPrintable(surface.name());
  const QColor caption = Brightest(look, QRect(0, 0, look.width() / 2, look.height()));
  EXPECT_GE(skindata::ContrastRatio(caption, surface), 4.5)
      << qPrintable(caption.name()) << " on " << qPrintable(surface.name());

  // A click on the selector while the list is open only closes it.
  ClickControl("BUTTON_SEL");
  EXPECT_TRUE(QTest::qWaitFor([&] { return m_wizard->LanguageList() == nullptr; }));
}

TEST_F(SetupWizardTest, FinishStepInvitesToStartTheProgramAfterACompleteInstallation) {
  Install();
  const CBitmapBtn* title = Control("TEXT_READY");
  const CBitmapBtn* text = Control("TEXT_CONTENT1");
  ASSERT_TRUE(title != nullptr && text != nullptr);
  EXPECT_EQ(title->Caption(), FinishText(u"TEXT_READY"));
  EXPECT_EQ(text->Caption(), FinishText(u"TEXT_CONTENT1"));
  EXPECT_TRUE(text->toolTip().isEmpty());
}

TEST_F(SetupWizardTest, FinishStepSaysWhatFailedWhenTheInstallationIsIncomplete) {
  // A file where the destination folder belongs: nothing can be copied there.
  ASSERT_TRUE(WriteTestFile(DefaultDestination(), "not a folder"));
  Install();
  const CBitmapBtn* title = Control("TEXT_READY");
  const CBitmapBtn* text = Control("TEXT_CONTENT1");
  ASSERT_TRUE(title != nullptr && text != nullptr);
  EXPECT_FALSE(FinishText(u"TEXT_FAILED").isEmpty());
  EXPECT_EQ(title->Caption(), FinishText(u"TEXT_FAILED"));
  EXPECT_EQ(text->Caption(), FinishText(u"TEXT_FAILED_CONTENT1"));
  EXPECT_TRUE(text->toolTip().contains(DefaultDestination())) << qPrintable(text->toolTip());
  EXPECT_EQ(ReadTestFile(DefaultDestination()), "not a folder");
}

TEST_F(SetupWizardTest, FinishStepSaysIncompleteWhenTheRegistryStoreCannotBeWritten) {
  const ShortLockWait shortWait;
  // Another process holds the store's lock for as long as the installation runs.
  const QString lock = platform::RegistryFolder() + "HKEY_LOCAL_MACHINE.lock";
  ASSERT_TRUE(QDir().mkpath(platform::RegistryFolder()));
  const LockHolder holder({lock});
  ASSERT_TRUE(holder.Ready() && holder.Holds(lock)) << qPrintable(holder.Report());
  // A file where the store's folder belongs: reads find nothing, every write fails.
  ASSERT_TRUE(WriteTestFile(m_env.Path("blocked"), "not a folder"));
  struct {
    const char* name;
    platform::RegistryStore store;
    const char* reason;  // in the store's words
  } cases[] = {
      {"the store's lock is held", platform::RegistryStore(), "locked by another process"},
      {"the store's folder cannot be made", platform::RegistryStore(m_env.Path("blocked/Registry/")),
       "blocked"},
  };
  for (auto& each : cases) {
    SCOPED_TRACE(each.name);
    m_wizard = std::make_unique<CQX5_SetupDlg>(m_package, QStringLiteral("960x540/"), false, each.store);
    m_wizard->show();
    Install();
    const CBitmapBtn* title = Control("TEXT_READY");
    const CBitmapBtn* text = Control("TEXT_CONTENT1");
    ASSERT_TRUE(title != nullptr && text != nullptr);
    EXPECT_EQ(title->Caption(), FinishText(u"TEXT_FAILED"));
    EXPECT_TRUE(text->toolTip().contains("cannot register the product: ")) << qPrintable(text->toolTip());
    EXPECT_TRUE(text->toolTip().contains(each.reason)) << qPrintable(text->toolTip());
    m_wizard.reset();
  }
}

TEST_F(SetupWizardTest, ARegisteredUninstallerThatCannotStartEndsTheWizardWithAMessageAndInstallsNothing) {
  const QString uninstaller = platform::SystemFolder() + "uninsTarvik Wenlo";  // not there
  ASSERT_TRUE(
      m_store.SetString(platform::RegRoot::LocalMachine, kProductUninstallKey, "UninstallString", uninstaller)
          .Ok());
  const QByteArray savedLocale = qgetenv("LC_ALL");
  qputenv("LC_ALL", "fr_FR.UTF-8");
  ClearPopupAnswers();
  SetNextPopupAnswer(1);
  const bool goesOn = m_wizard->InitDialog();
  qputenv("LC_ALL", savedLocale);

  EXPECT_FALSE(goesOn);
  EXPECT_EQ(m_wizard->result(), CQX5_SetupDlg::kResultHandedOver);
  // The message was shown, in the user's language.
  const QString message = SkinText(CurrentSkinSet().Strings(), u"MAIN", u"TEXT_UNINSTALLER_FAILED");
  EXPECT_TRUE(message.contains(QStringLiteral("déjà installé"))) << qPrintable(message);
  EXPECT_EQ(LastAnsweredQuestion(), message);
  // Nothing installed, the registration as it was.
  EXPECT_FALSE(QFileInfo::exists(DefaultDestination()));
  EXPECT_FALSE(QFileInfo::exists(platform::SystemFolder() + "uninsTarvik Wenlo.dat"));
  QList<platform::RegValue> values;
  ASSERT_TRUE(m_store.ListValues(platform::RegRoot::LocalMachine, kProductUninstallKey, &values).Ok());
  ASSERT_EQ(values.size(), 1);
  EXPECT_EQ(values[0].strData, uninstaller);
}

}  // namespace
