/*
 * Builds the scenes of a screenshot gallery from the current skin set: windows, a menu and popups
 * in fixed states. ShowGalleryScene picks a scene by name, creates its windows and passes READY to
 * WhenShown for the last window it opens. Further steps, such as opening the menu or a popup, are
 * chained inside that callback. GallerySceneNames lists exactly the names that ShowGalleryScene
 * accepts.
 */
#include "tools/gallery/GalleryScenes.h"

#include <QEventLoop>
#include <QTimer>
#include <QWindow>

#include <array>
#include <map>

#include "skin/SkinKeys.h"
#include "skin/SkinLookup.h"
#include "skin/SkinSet.h"
#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/CLoadingDlg.h"
#include "skin/widgets/CWarnDlg.h"
#include "tools/gallery/GalleryWindow.h"

namespace {

using namespace skinkey;

// An ordered map, so the button scenes come out of GallerySceneNames sorted by name.
const std::map<QString, ButtonState> kButtonScenes{
    {QStringLiteral("buttons-normal"), ButtonState::Normal},
    {QStringLiteral("buttons-hover"), ButtonState::Hover},
    {QStringLiteral("buttons-pressed"), ButtonState::Pressed},
    {QStringLiteral("buttons-disabled"), ButtonState::Disabled},
    {QStringLiteral("buttons-toggled"), ButtonState::Toggled},
};

// The sample sub-list: language names in their own scripts, more than the list's rows.
const std::array<const char*, 8> kSubItems{"English", "Français", "Deutsch", "Italiano",
                                           "日本語",  "한국어",   "Русский", "ไทย"};

// Calls READY once WINDOW is exposed and has had time to paint.
void WhenShown(QWidget& window, std::function<void()> ready) {
  // The timer is a child of the window, so it is deleted with the window. It polls every 20 ms
  // until the window has a native handle that is exposed.
  auto* poll = new QTimer(&window);
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, &window, [poll, &window, ready] {
    if (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
      return;
    }
    poll->stop();
    // One more round of events lets the first paint reach the X server.
    QTimer::singleShot(200, &window, ready);
  });
  poll->start();
}

// The main window with the device panel over it, every button in STATE.
GalleryWindow* ShowButtonWindow(const QString& resolutionFolder, ButtonState state) {
  auto* main = new GalleryWindow(kSectionMain.toString(), resolutionFolder, state);
  auto* panel = new GalleryWindow(kSectionDeviceList.toString(), resolutionFolder, state);
  main->InitDialog();
  panel->CreateChild(main, 129);
  // The title bar buttons of the main window stay above the panel.
  for (QStringView key : {kButtonStore, kButtonSetting, kButtonMin, kButtonClose}) {
    // A key with no button in this skin is skipped.
    if (GalleryButton* button = main->Button(key.toString())) {
      button->raise();
    }
  }
  main->show();
  return main;
}

int ListNumber(QStringView name, int fallback) {
  bool ok = false;
  // Reads a number from the main section's list sub-mode attributes; a missing or non-numeric
  // value gives FALLBACK.
  const int value = SkinAttribute(CurrentSkinSet().Buttons(), kSectionMain, kListSubMode, name).toInt(&ok);
  return ok ? value : fallback;
}

// The settings list popup set up as the main window sets it up, with a sub-list under
// the language item.
void OpenMenu(GalleryWindow& main, const QString& resolutionFolder) {
  XmlTree& strings = CurrentSkinSet().Strings();
  GalleryButton* setting = main.Button(kButtonSetting.toString());
  const QString picture = CurrentSkinSet().PictureFolder(resolutionFolder) + QStringLiteral("MenuNormal.jpg");

  auto* menu = new CBtnMenu(&main);
  // One picture serves every list state, and the sub-list's fifth picture is left empty.
  menu->LoadListPictures(picture, picture, picture, picture);
  menu->SetSubListPictureFiles({picture, picture, picture, picture, QString()});
  // Anchored at the setting button's bottom-left corner, in global coordinates.
  menu->SetAnchor(setting->mapToGlobal(QPoint(0, setting->height())));
  menu->SetOffsets(1, 1);
  menu->SetVisibleCount(ListNumber(kAttrItemNum, -1));
  if (const QString strip = SkinText(CurrentSkinSet().Buttons(), kSectionMain, kScrollBarId);
      !strip.isEmpty()) {
    menu->SetScrollBarResource(strip.toInt());
  }
  menu->SetCaptionAlignment(CBitmapBtn::kAlignLeft);
  menu->SetCaptionIndent(ListNumber(kAttrOffsetX, 0));
  menu->SetItemHeight(ListNumber(kAttrItemHeight, -1));
  menu->SetCaptionFont(SkinAttribute(CurrentSkinSet().Buttons(), kSectionMain, kListSubMode, kAttrFont),
                       ListNumber(kAttrSize, -1), ListNumber(kAttrFontWidth, -1));
  menu->SetColors(0x333333, 0x0000FF);

  // Command ids run on through the sub-items: SW_VERSION to VISIT take 1 to 4, LANGUAGE takes 5,
  // its eight sub-items take 6 to 13, and QUIT takes 14.
  int command = 1;
  for (const char* key : {"SW_VERSION", "UPDATE", "REGISTER", "VISIT", "LANGUAGE", "QUIT"}) {
    BMPMENUINFO item;
    item.szText = SkinText(strings, kSectionFuncList, QString::fromLatin1(key));
    item.nCommandId = command++;
    if (qstrcmp(key, "LANGUAGE") == 0) {
      item.bHasSubItems = 1;
      for (const char* name : kSubItems) {
        BMPMENUINFO sub;
        sub.szText = QString::fromUtf8(name);
        sub.nCommandId = command++;
        item.subItems.push_back(sub);
      }
    }
    menu->AddMenuItem(std::move(item));
  }
  menu->Create();
  // The mouse resting on the language item opens its sub-list.
  for (int slot = 0; slot < menu->SlotCount(); ++slot) {
    // Only visible slots are searched, from TopIndex on, so if the language item is scrolled out
    // of view no sub-list opens. The move lands 10 pixels inside the slot's button.
    if (menu->Items()[menu->TopIndex() + slot].bHasSubItems) {
      CBitmapListBtn* button = menu->SlotButton(slot);
      menu->OnItemMouseMove(button->mapToGlobal(QPoint(10, 10)));
      break;
    }
  }
}

// A modal popup of a shown window dims that window, so the popups over the main
// window open window-modal.
void ShowWarn(const QString& keys, const QString& textSection, std::function<void()> ready,
              QWidget* owner = nullptr) {
  auto* popup = new CWarnDlg(owner);
  popup->SetSkinKeys(keys, keys);
  popup->SetTextSection(textSection);
  // Without an owner the popup stays an ordinary window.
  if (owner != nullptr) {
    popup->setWindowModality(Qt::WindowModal);
  }
  popup->show();
  WhenShown(*popup, std::move(ready));
}

// Reports 60 % and then keeps the popup open until the gallery is ended.
class HalfWayJob : public LoadingJob {
 public:
  explicit HalfWayJob(std::function<void()> ready) : m_ready(std::move(ready)) {}
  // The local event loop is never quit here, so Run does not return and the popup stays open at 60
  // while events keep being handled.
  int Run(CLoadingDlg& popup) override {
    popup.SetProgress(60);
    WhenShown(popup, m_ready);
    QEventLoop wait;
    wait.exec();
    return 1;
  }

 private:
  std::function<void()> m_ready;
};

}  // namespace

QStringList GallerySceneNames() {
  QStringList names;
  // Button scenes come first, in map order, followed by the fixed scenes.
  for (const auto& [name, state] : kButtonScenes) {
    names << name;
  }
  names << QStringLiteral("menu") << QStringLiteral("warn") << QStringLiteral("warn-ok")
        << QStringLiteral("busy") << QStringLiteral("warn-over-main") << QStringLiteral("busy-over-main");
  return names;
}

bool ShowGalleryScene(const QString& scene, const QString& resolutionFolder, std::function<void()> ready) {
  if (const auto it = kButtonScenes.find(scene); it != kButtonScenes.end()) {
    GalleryWindow* main = ShowButtonWindow(resolutionFolder, it->second);
    WhenShown(*main, std::move(ready));
    return true;
  }
  // The menu opens only after the main window is exposed, so the setting button's global position
  // is known. READY then waits a further 300 ms.
  if (scene == QLatin1String("menu")) {
    GalleryWindow* main = ShowButtonWindow(resolutionFolder, ButtonState::Normal);
    WhenShown(*main, [main, resolutionFolder, ready] {
      OpenMenu(*main, resolutionFolder);
      QTimer::singleShot(300, main, ready);
    });
    return true;
  }
  if (scene == QLatin1String("warn")) {
    ShowWarn(kSectionWarnDlg.toString(), kSectionFwUpdates.toString(), std::move(ready));
    return true;
  }
  if (scene == QLatin1String("warn-ok")) {
    ShowWarn(kSectionWarnDlgOk.toString(), kSectionNoFile.toString(), std::move(ready));
    return true;
  }
  if (scene == QLatin1String("busy")) {
    // The job passes READY to WhenShown itself once it runs; this popup has no owner.
    auto* popup = new CLoadingDlg();
    auto* job = new HalfWayJob(std::move(ready));
    popup->SetWork(job);
    popup->show();
    return true;
  }
  if (scene == QLatin1String("warn-over-main")) {
    GalleryWindow* main = ShowButtonWindow(resolutionFolder, ButtonState::Normal);
    WhenShown(*main, [main, ready] {
      ShowWarn(kSectionWarnDlg.toString(), kSectionFwUpdates.toString(), ready, main);
    });
    return true;
  }
  if (scene == QLatin1String("busy-over-main")) {
    GalleryWindow* main = ShowButtonWindow(resolutionFolder, ButtonState::Normal);
    // The popup is made inside the callback, so it opens only after the main window is exposed,
    // and it is window-modal over that window.
    WhenShown(*main, [main, ready] {
      auto* popup = new CLoadingDlg(main);
      popup->SetWork(new HalfWayJob(ready));
      popup->setWindowModality(Qt::WindowModal);
      popup->show();
    });
    return true;
  }
  // An unknown name shows nothing and returns false.
  return false;
}
