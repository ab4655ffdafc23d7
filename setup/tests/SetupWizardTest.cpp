// The wizard built from the package the build lays out, rendered offscreen.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <array>

#include "common/ProductNames.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/LockFile.h"
#include "common/platform/RegistryStore.h"
#include "common/platform/tests/LockHolder.h"
#include "setup/CPathField.h"
#include "setup/CQX5_SetupDlg.h"
#include "setup/CStepIndicator.h"
#include "setup/SetupLanguage.h"
#include "setup/core/Installation.h"
#include "skin-data/Contrast.h"
#include "skin/SkinLookup.h"
#include "skin/SkinRect.h"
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

// The skin's card on the first step, in screen coordinates of WIZARD.
QRect CardOnScreen(const CQX5_SetupDlg& wizard) {
  const SkinRect card = ParseSkinRect(SkinText(CurrentSkinSet().Buttons(), u"MAIN", u"CARD"));
  return QRect(wizard.mapToGlobal(QPoint(card.left, card.top)),
               QSize(card.right - card.left, card.bottom - card.top));
}

// Pixels of IMAGE inside RECT that are the skin's accent red, or close to it.
int AccentPixels(const QImage& image, const QRect& rect) {
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      count += pixel.red() > 150 && pixel.green() < 80 && pixel.blue() < 90 ? 1 : 0;
    }
  }
  return count;
}

TEST_F(SetupWizardTest, OpenLanguageListStaysInsideTheCardAtEveryResolution) {
  for (const char* resolution : {"960x540/", "1366x768/", "1920x1080/"}) {
    m_wizard = std::make_unique<CQX5_SetupDlg>(m_package, QString::fromLatin1(resolution), false, m_store);
    m_wizard->show();
    ClickControl("BUTTON_SEL");
    CBtnMenu* list = m_wizard->LanguageList();
    ASSERT_NE(list, nullptr) << resolution;
    const QRect card = CardOnScreen(*m_wizard);
    ASSERT_FALSE(card.isEmpty()) << resolution << ": no CARD entry";
    EXPECT_TRUE(card.contains(list->geometry()))
        << resolution << " list " << list->geometry().top() << "+" << list->geometry().height()
        << " card bottom " << card.bottom();
    // Still a list to choose from, and it scrolls to every language.
    EXPECT_GE(list->VisibleCount(), 3) << resolution;
    list->SelectItem(static_cast<int>(list->Items().size()) - 1, true);
    EXPECT_EQ(list->TopIndex() + list->VisibleCount(), static_cast<int>(list->Items().size())) << resolution;
  }
}

TEST_F(SetupWizardTest, OpenLanguageListMarksTheCurrentLanguage) {
  const int japanese = 4;
  m_wizard->ApplyLanguage(japanese);
  ClickControl("BUTTON_SEL");
  CBtnMenu* list = m_wizard->LanguageList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->SelectedIndex(), LanguageListOrder().indexOf(japanese));
  const int marked = list->SelectedIndex() - list->TopIndex();
  ASSERT_TRUE(marked >= 0 && marked < list->VisibleCount()) << "the current language is scrolled into view";
  for (int slot = 0; slot < list->VisibleCount(); ++slot) {
    const QImage row = list->SlotButton(slot)->grab().toImage();
    // The accent bar at the row's left edge marks the current language only.
    const int accent = AccentPixels(row, QRect(0, 0, 6, row.height()));
    if (slot == marked) {
      EXPECT_GT(accent, row.height()) << "slot " << slot;
      EXPECT_EQ(list->SlotButton(slot)->Caption(),
                SkinText(CurrentSkinSet().Strings(), u"LANGUAGE", LanguageNameKey(japanese)));
    } else {
      EXPECT_EQ(accent, 0) << "slot " << slot;
    }
  }
}

TEST_F(SetupWizardTest, FolderFieldKeepsTheEndOfALongPathInsideItsPadding) {
  ASSERT_TRUE(m_wizard->InitDialog());
  ClickControl("BUTTON_NEXT");
  ASSERT_EQ(m_wizard->Step(), CQX5_SetupDlg::kStepFolder);
  CPathField* field = m_wizard->PathField();
  EXPECT_EQ(field->toolTip(), m_wizard->Destination());

  field->SetCaption(QString());
  const QImage empty = field->grab().toImage();
  const QString path = QStringLiteral("/home/someone/") +
                       QStringLiteral("a rather long folder name/").repeated(6) +
                       QStringLiteral("Tarvik/Tarvik Wenlo");
  field->SetCaption(path);
  const QString shown = field->ShownText();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("/Tarvik Wenlo"))) << qPrintable(shown);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("/home/"))) << qPrintable(shown);
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << qPrintable(shown);

  // The text's ink stays clear of the border on both sides.
  const QImage drawn = field->grab().toImage();
  int first = drawn.width();
  int last = -1;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      if (drawn.pixel(x, y) != empty.pixel(x, y)) {
        first = qMin(first, x);
        last = qMax(last, x);
      }
    }
  }
  ASSERT_GE(last, 0) << "no text drawn";
  EXPECT_GE(first, 8);
  EXPECT_LE(last, drawn.width() - 9);
}

TEST_F(SetupWizardTest, DoneCurrentAndComingStepsLookDifferent) {
  ASSERT_TRUE(m_wizard->InitDialog());
  ClickControl("BUTTON_NEXT");
  ASSERT_EQ(m_wizard->Step(), CQX5_SetupDlg::kStepFolder);
  using L = CStepIndicator::StepLook;
  const std::array<L, 4> looks{L::Done, L::Current, L::Coming, L::Coming};
  std::array<QImage, 4> marks;
  std::array<int, 4> accent{};
  for (int n = 0; n < 4; ++n) {
    CStepIndicator* indicator = m_wizard->StepIndicator(n);
    EXPECT_EQ(indicator->CurrentLook(), looks[static_cast<size_t>(n)]) << n;
    const QImage image = indicator->grab().toImage();
    // The square at the left holds the check mark, the current step's dot or nothing.
    marks[static_cast<size_t>(n)] = image.copy(0, 0, image.height() * 8 / 10, image.height());
    accent[static_cast<size_t>(n)] =
        AccentPixels(image, QRect(image.height(), 0, image.width() - image.height(), image.height()));
  }
  EXPECT_TRUE(marks[0] != marks[1]) << "done and current";
  EXPECT_TRUE(marks[0] != marks[2]) << "done and coming";
  EXPECT_TRUE(marks[1] != marks[2]) << "current and coming";
  // Only the current step's caption is in the accent colour.
  EXPECT_GT(accent[1], 10);
  EXPECT_EQ(accent[0], 0);
  EXPECT_EQ(accent[2], 0);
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
  EXPECT_EQ(values[0].stringData, uninstaller);
}

}  // namespace
