#include "app/ui/CConfigDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <future>

#include "app/core/AppFolders.h"
#include "app/core/CatalogRefresh.h"
#include "app/core/DebugMode.h"
#include "app/core/DeviceChangeHandler.h"
#include "app/core/HidDevices.h"
#include "app/core/HidHotplugSource.h"
#include "app/core/InstallState.h"
#include "app/core/ProgramLaunch.h"
#include "app/core/SettingsMenu.h"
#include "app/core/SoftwareVersion.h"
#include "app/ui/CDeviceListDlg.h"
#include "app/ui/DlgDownload.h"
#include "app/ui/DownloadCauseText.h"
#include "app/ui/DownloadFailurePopup.h"
#include "app/ui/InputGate.h"
#include "app/ui/StartupBusyOverlay.h"
#include "common/ProgramNames.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "common/platform/bus/BroadcastListener.h"
#include "common/platform/bus/BusWindow.h"
#include "common/platform/bus/WindowDirectory.h"
#include "skin/SkinFolders.h"
#include "skin/SkinKeys.h"
#include "skin/SkinLookup.h"
#include "skin/SkinRect.h"
#include "skin/SkinSet.h"
#include "skin/widgets/AccessibleControls.h"
#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/CWarnDlg.h"
#include "skin/widgets/KeyboardFocus.h"
#include "skin/widgets/SkinFonts.h"
#include "skin/widgets/SkinPictures.h"
#include "skin/widgets/SkinText.h"
#include "skin/widgets/WindowPlacement.h"

namespace {

using namespace skinkey;

constexpr QStringView kPopupTitle = u"Tarvik WARN_DLG";
// The message popups' picture and button section for a popup with OK only.
constexpr QStringView kWarnOkKeys = kSectionWarnDlgOk;
// How often and how long closing the window waits for an open popup to go.
constexpr int kPopupCloseAttempts = 3;
constexpr int kPopupCloseWaitMs = 10;
// The start sequence follows the first paint; a window that is shown but never painted
// (started minimised, or on no screen) starts after this.
constexpr int kStartWithoutPaintMs = 1000;
// The busy indicator's caption in the main window's texts.
constexpr QStringView kStrCheckingUpdates = u"STR_CHECKING_UPDATES";

// Caption colours of the menu's enabled items (0x00BBGGRR): dark grey, and under the
// mouse the skin's accent red, which the popups' captions use too (pure red is too faint
// on the light menu to read well).
constexpr quint32 kMenuCaptionNormal = 0x333333;
constexpr quint32 kMenuCaptionOver = CWarnDlg::kCaptionRed;

QRect RectOf(QStringView section, QStringView key) {
  return ToQRect(ParseSkinRect(SkinText(CurrentSkinSet().Buttons(), section, key)));
}

// Paints the picture file NAME of the window's picture folder into each of TARGETS
// with its own size at the top-left corner of RECT.
void PaintPictureInto(const QString& path, const QRect& rect, std::initializer_list<QImage*> targets) {
  QImage picture;
  if (!LoadSkinPicture(path, picture)) {
    return;
  }
  for (QImage* target : targets) {
    if (target->isNull()) {
      continue;
    }
    QPainter painter(target);
    painter.drawImage(rect.topLeft(), picture);
  }
}

// Scripts, end-to-end tests and the start-up benchmark wait for the window to be on
// screen: they turn this category on (QT_LOGGING_RULES="tarvik.startup.info=true") and
// read the first paint's time, in milliseconds since the epoch, from standard error.
Q_LOGGING_CATEGORY(lcStartup, "tarvik.startup", QtWarningMsg)

void ReportFirstPaint() {
  qCInfo(lcStartup, "first paint at %lld ms since the epoch", QDateTime::currentMSecsSinceEpoch());
}

}  // namespace

CConfigDlg::CConfigDlg(QWidget* parent) : CBaseDlg(parent) {
  m_strSkinKey = kSectionMain.toString();
  m_strProgramFolder = platform::ExeFolder();
  SetAccessibleMainWindow(this);
  for (CBitmapBtn* button : {&m_btnMin, &m_btnClose, &m_btnSetting, &m_btnStore}) {
    connect(button, &CBitmapBtn::clicked, this, [this, button] { OnCommand(button); });
  }
}

CConfigDlg::~CConfigDlg() {
  CloseSettingsMenu();
  RemoveSkinFonts();
}

void CConfigDlg::LoadSkinSet() {
  SkinSet& skin = CurrentSkinSet();
  skin.Load(m_strProgramFolder, LanguageFolder(m_nLanguage), m_strSkinFolder);
}

void CConfigDlg::OnInitDialog() {
  m_bInitialising = true;
  // Other programs find the running main program by this title, from the start on.
  setWindowTitle(kMainWindowTitle.toString());
  m_pBusWindow = std::make_unique<platform::BusWindow>(kMainWindowTitle.toString());
  m_pStartingListing = std::make_unique<platform::BusWindow>(kStartingTitle.toString());
  connect(m_pBusWindow.get(), &platform::BusWindow::closeRequested, this, [this] {
    if (m_bInitialising) {
      CloseDuringStart();
    } else {
      close();
    }
  });
  connect(m_pBusWindow.get(), &platform::BusWindow::activateRequested, this,
          [this](const QString& activationToken) { BringForward(*this, activationToken); });

  LoadSkinSet();
  m_strDataFolder = DataFolder();
  CBaseDlg::OnInitDialog();
  m_icon = QIcon(m_strProgramFolder + QStringLiteral("Config.ico"));
  setWindowIcon(m_icon);
  // Centred on the screen's work area, as a modal dialog first shown is; placed now, so
  // that a popup of the start sequence is centred where the window will be.
  if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  // The first paint already shows the window busy, and nothing but the close button takes
  // input until the downloads have ended, as behind the modal download of old.
  m_pStartGate = std::make_unique<InputGate>(&m_btnClose);
  m_pBusy =
      new StartupBusyOverlay(SkinText(CurrentSkinSet().Strings(), kSectionMain, kStrCheckingUpdates), this);
  m_pBusy->show();
}

void CConfigDlg::RunStartSequence() {
  if (m_bStartRun) {
    return;
  }
  m_bStartRun = true;
  // A close that came before the first paint leaves nothing to start.
  if (!m_bCloseWhenReady) {
    StartTrayProgram();
  }
  RefreshCatalog(m_strDataFolder);
  if (!m_bCloseWhenReady) {
    ReadCatalog(m_strDataFolder);
    // The window hears broadcasts from before the panel's first announcement on, so that
    // a device program's answer to it is not lost.
    m_pBroadcasts = std::make_unique<platform::BroadcastListener>();
    connect(m_pBroadcasts.get(), &platform::BroadcastListener::messageReceived, this,
            &CConfigDlg::OnRegisteredMessage);
    CreateDevicePanel();
    RegisterDeviceNotification();
  }

  m_bInitialising = false;
  m_pStartingListing.reset();
  if (m_bCloseWhenReady) {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

void CConfigDlg::CloseDuringStart() {
  // The downloads are cancelled and what is left of the start is skipped; a popup it
  // shows goes at once, and the window closes when the sequence has returned.
  m_bCloseWhenReady = true;
  if (m_pRunningDownload != nullptr) {
    m_pRunningDownload->reject();
  }
  CloseOpenPopups();
}

void CConfigDlg::EndBusy() {
  m_pStartGate.reset();
  delete m_pBusy;
  m_pBusy = nullptr;
}

// Downloads URL into PATH with an invisible download window that runs by itself; the
// result text ("Success" when PATH is fresh). A download window lives for one download,
// so each file gets its own and no result of an earlier one is read by mistake.
QString CConfigDlg::DownloadFile(const QString& url, const QString& path, qint64 nMaxBytes) {
  m_lastDownloadFailure = DownloadFailure();
  if (m_bCloseWhenReady) {
    return QString();  // closing: nothing more is fetched
  }
  DlgDownload download(this);
  download.SetUrl(url);
  download.SetSavePath(path);
  download.SetAutoRun(true);
  // The catalog files are read into memory afterwards: a body past the cap fails.
  download.Driver().SetMaxBodySize(nMaxBytes > 0 ? nMaxBytes : kMaxInMemoryDownload);
  // The close button stays usable: it cancels the download (CloseDuringStart).
  download.SetCancelButton(&m_btnClose);
  m_pRunningDownload = &download;
  download.DoModal();
  m_pRunningDownload = nullptr;
  m_lastDownloadFailure = download.Driver().LastFailure();
  return download.Result();
}

void CConfigDlg::RefreshCatalog(const QString& dataFolder) {
  XmlTree& strings = CurrentSkinSet().Strings();
  // In debug mode the catalog already in the data folder is used as it stands.
  const bool bCatalogAttempted = !IsDebugMode();
  // With the maker's keys in the program folder a file only counts as downloaded when its
  // signature passes; otherwise the earlier file stays.
  const CatalogTrust trust = CatalogTrustFor(m_strProgramFolder, dataFolder);
  const CatalogDownload download = [this](const QString& url, const QString& path, qint64 nMaxBytes) {
    return DownloadFile(url, path, nMaxBytes);
  };
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const QString catalogUrl = SkinText(strings, kSectionMain, kCsvLink);
  const QString updateUrl = SkinText(strings, kSectionMain, kCsvUpdateLink);
  QString catalogResult;
  DownloadFailure catalogFailure;
  if (bCatalogAttempted) {
    catalogResult =
        RefreshCatalogFile(download, catalogUrl, dataFolder + QLatin1String(kDeviceCatalogFile), trust, now);
    catalogFailure = CatalogRefreshFailure(catalogResult, m_lastDownloadFailure, catalogUrl);
  }
  const bool bCatalogFailed = DownloadFailed(bCatalogAttempted, catalogResult);
  const QString updateResult =
      RefreshCatalogFile(download, updateUrl, dataFolder + QLatin1String(kUpdateInfoFile), trust, now);
  const DownloadFailure updateFailure = CatalogRefreshFailure(updateResult, m_lastDownloadFailure, updateUrl);
  const bool bUpdateFailed = DownloadFailed(true, updateResult);
  EndBusy();

  const QString marker = DownloadFailureMarker(bCatalogFailed, bUpdateFailed);
  if (marker.isEmpty() || m_bCloseWhenReady) {
    return;
  }
  m_strFailureText = DownloadFailureText(SkinText(strings, kSectionDownloadErrorDlg, kStrWarnId), marker);
  // The message names the file that failed; its last line says why, and what to do.
  m_strFailureCause = DownloadCauseText(bCatalogFailed ? catalogFailure : updateFailure);
  DownloadFailurePopup popup(this);
  popup.SetExtraText(m_strFailureText);
  popup.SetCauseText(m_strFailureCause);
  popup.DoModal();
}

void CConfigDlg::ReadCatalog(const QString& dataFolder) {
  // One read of the uninstall keys serves the whole catalog.
  const UninstallSnapshot entries = UninstallSnapshot::Load(platform::RegistryStore());
  const InstallEnvironment install = InstallEnvironment::ForMachine(entries);
  m_catalogReport = ReadDeviceCatalog(dataFolder + QLatin1String(kDeviceCatalogFile), &m_devices, &install);
  const UpdateInfo update = ReadUpdateInfo(dataFolder + QLatin1String(kUpdateInfoFile));
  m_strLatestVersion = update.latestVersion;
  m_strUpdateUrl = update.updateUrl;
  EnumerateHidDevices(m_devices);
}

const DeviceList& CConfigDlg::Devices() const {
  return m_pDevicePanel != nullptr ? m_pDevicePanel->Devices() : m_devices;
}

void CConfigDlg::CreateDevicePanel() {
  // The panel takes the records over; it shows itself when it has rows, and the
  // background's no-device text shows while it is hidden.
  auto* panel = new CDeviceListDlg(this);
  connect(panel, &CDeviceListDlg::panelUsed, this, &CConfigDlg::CloseSettingsMenu);
  panel->SetSkinFolder(m_strSkinFolder);
  panel->SetDevices(std::move(m_devices));
  m_devices.clear();
  connect(panel, &CDeviceListDlg::rowsChanged, this, [this] { update(); });
  m_pDevicePanel = panel;
  panel->CreateChild(this, CDeviceListDlg::kTemplateId);
  panel->move(0, 0);
  panel->setVisible(panel->RowCount() > 0);
}

void CConfigDlg::RegisterDeviceNotification() {
  // The records are matched where they live, in the panel; no enumeration runs again.
  m_pDeviceChanges = new DeviceChangeHandler(m_pDevicePanel->Devices(), m_pDevicePanel);
  connect(m_pDeviceChanges, &DeviceChangeHandler::listChanged, m_pDevicePanel, &CDeviceListDlg::RebuildList);
  // Without device events (no udev monitor) the program runs on without live updates.
  m_pHotplug = new HidHotplugSource(this);
  connect(m_pHotplug, &HidHotplugSource::deviceChanged, this, &CConfigDlg::OnDeviceChange);
}

void CConfigDlg::OnDeviceChange(const QString& path, bool present) {
  if (m_pDeviceChanges != nullptr) {
    m_pDeviceChanges->OnDeviceChanged(path, present);
  }
}

void CConfigDlg::OnRegisteredMessage(quint32 message, quint32 wParam, quint32 lParam) {
  if (m_pDevicePanel != nullptr) {
    m_pDevicePanel->WindowProc(message, wParam, lParam);
  }
}

void CConfigDlg::LoadSkin() {
  // The skin's fonts are read on a second thread while the window's pictures decode on
  // this one: each is about a fifth of the start before the first paint, and the font
  // database may be used from any thread.
  auto fonts = std::async(std::launch::async, [] { AddSkinFonts(); });
  CBaseDlg::LoadSkin();
  fonts.wait();
  PaintButtonPictures();
  PaintNoDeviceText();
  CreateButtons();
}

void CConfigDlg::PaintButtonPictures() {
  const QString folder = CurrentSkinSet().PictureFolder(m_strSkinFolder);
  const QRect setting = RectOf(kSectionMain, kPicSetting);
  PaintPictureInto(folder + QStringLiteral("SetNormal.jpg"), setting, {&m_normal});
  PaintPictureInto(folder + QStringLiteral("SetOver.jpg"), setting, {&m_over, &m_down});
  PaintPictureInto(folder + QStringLiteral("SetDisable.jpg"), setting, {&m_disable});
  const QRect store = RectOf(kSectionMain, kPicStore);
  PaintPictureInto(folder + QStringLiteral("StoreNormal.jpg"), store, {&m_normal});
  PaintPictureInto(folder + QStringLiteral("StoreOver.jpg"), store, {&m_over, &m_down, &m_disable});
}

void CConfigDlg::PaintNoDeviceText() {
  if (m_normal.isNull()) {
    return;
  }
  QPainter painter(&m_normal);
  DrawSkinText(kSectionMain, kStrNoDevice, painter,
               kTextCentre | kTextVCentre | kTextWordBreak | kTextEndEllipsis);
}

void CConfigDlg::CreateButtons() {
  const struct {
    CBitmapBtn* button;
    QStringView key;
    int nIndent;
  } buttons[] = {
      {&m_btnMin, kButtonMin, 0},
      {&m_btnClose, kButtonClose, 0},
      {&m_btnSetting, kButtonSetting, 15},
      {&m_btnStore, kButtonStore, 30},
  };
  for (const auto& b : buttons) {
    CreateSkinButton(*b.button, kSectionMain, b.key, m_statePictures, this, true, CBitmapBtn::kAlignCentre,
                     b.nIndent, -1);
  }
  m_btnSetting.update();
  m_btnStore.update();
}

void CConfigDlg::PaintOverlay(QPainter& painter) {
  if (m_pDevicePanel == nullptr || !m_pDevicePanel->isVisible()) {
    return;
  }
  // The panel's background below the top of its list shows through where the panel's
  // shape leaves the window's own picture.
  const QImage& back = m_pDevicePanel->NormalPicture();
  const QRect list = RectOf(kSectionDeviceList, kListLedMode);
  const QRect strip(0, list.top(), back.width(), back.height() - list.top());
  if (strip.height() > 0) {
    // The source in the picture's own pixels: a high-density picture has more of them.
    const qreal ratio = back.devicePixelRatio();
    painter.drawImage(
        QRectF(strip), back,
        QRectF(strip.x() * ratio, strip.y() * ratio, strip.width() * ratio, strip.height() * ratio));
  }
}

void CConfigDlg::OnCommand(CBitmapBtn* button) {
  const bool bMenuWasOpen = CloseSettingsMenu();
  if (button == &m_btnMin) {
    showMinimized();
  } else if (button == &m_btnClose) {
    if (m_bInitialising) {
      CloseDuringStart();
    } else {
      accept();
    }
  } else if (button == &m_btnSetting) {
    // A second click on the settings button only closes the menu.
    if (!bMenuWasOpen) {
      OpenSettingsMenu();
    }
  } else if (button == &m_btnStore) {
    OpenInBrowser(SkinText(CurrentSkinSet().Strings(), kSectionMain, kStrTkStore));
  }
}

void CConfigDlg::paintEvent(QPaintEvent* event) {
  CBaseDlg::paintEvent(event);
  if (!m_bPainted) {
    m_bPainted = true;
    // After the paint has been handed to the display, not before; the start sequence,
    // whose downloads may take long, after that.
    QMetaObject::invokeMethod(this, &ReportFirstPaint, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &CConfigDlg::RunStartSequence, Qt::QueuedConnection);
  }
}

void CConfigDlg::showEvent(QShowEvent* event) {
  CBaseDlg::showEvent(event);
  if (!m_bStartRun) {
    QTimer::singleShot(kStartWithoutPaintMs, this, &CConfigDlg::RunStartSequence);
  }
}

void CConfigDlg::mousePressEvent(QMouseEvent* event) {
  CloseSettingsMenu();
  CBaseDlg::mousePressEvent(event);
}

void CConfigDlg::closeEvent(QCloseEvent* event) {
  CloseOpenPopups();
  CBaseDlg::closeEvent(event);
}

void CConfigDlg::CloseOpenPopups() {
  // An open message popup runs its own modal loop inside this window's; it goes first.
  for (int i = 0; i < kPopupCloseAttempts; ++i) {
    if (!platform::PostWindowClose(kPopupTitle.toString())) {
      break;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, kPopupCloseWaitMs);
  }
}

int CConfigDlg::DefWindowProc(int nMessage, quint32 /*wParam*/, quint32 lParam) {
  if (nMessage == kMenuChoiceMessage) {
    OnMenuChoice(lParam);
    return 0;
  }
  if (nMessage == kPrivateQueryMessage) {
    return 1;
  }
  return 0;
}

void CConfigDlg::OnMenuChoice(quint32 lParam) {
  CloseSettingsMenu();
  XmlTree& strings = CurrentSkinSet().Strings();
  switch (ActionForMenuChoice(lParam)) {
    case SettingsMenuAction::ShowVersion:
      ShowVersion();
      break;
    case SettingsMenuAction::OpenUpdatePage:
      OpenInBrowser(UpdatePageAddress(SkinText(strings, kSectionMain, kStrUpdate), m_strUpdateUrl));
      break;
    case SettingsMenuAction::OpenRegisterPage:
      OpenInBrowser(SkinText(strings, kSectionMain, kStrRegister));
      break;
    case SettingsMenuAction::OpenMakerPage:
      OpenInBrowser(SkinText(strings, kSectionMain, kStrTarvik));
      break;
    case SettingsMenuAction::Quit:
      accept();
      break;
    case SettingsMenuAction::None:
      break;
  }
}

void CConfigDlg::ShowVersion() {
  CWarnDlg popup(this);
  popup.SetSkinKeys(kWarnOkKeys.toString(), kWarnOkKeys.toString());
  popup.SetTextSection(kSectionInfoDlg.toString());
  popup.SetExtraText(ReadSoftwareVersion(m_strProgramFolder));
  popup.DoModal();
}

CBtnMenu* CConfigDlg::SettingsMenu() const { return m_pSettingsMenu; }

bool CConfigDlg::CloseSettingsMenu() {
  if (m_pSettingsMenu == nullptr) {
    return false;
  }
  const bool wasOpen = m_pSettingsMenu->isVisible();
  delete m_pSettingsMenu.data();
  return wasOpen;
}

void CConfigDlg::OpenSettingsMenu() {
  if (CloseSettingsMenu()) {
    return;
  }
  XmlTree& buttons = CurrentSkinSet().Buttons();
  XmlTree& strings = CurrentSkinSet().Strings();
  const auto attribute = [&](QStringView name) {
    return SkinAttribute(buttons, kSectionMain, kListSubMode, name);
  };
  const auto number = [&](QStringView name, int fallback) {
    bool ok = false;
    const int value = attribute(name).toInt(&ok);
    return ok ? value : fallback;
  };
  const int nVisible = number(kAttrItemNum, -1);
  const int nItemHeight = number(kAttrItemHeight, -1);

  CBtnMenu::Pictures pictures;
  // Its @2x picture on a high-density screen, painted at the plain size.
  if (!LoadSkinPicture(CurrentSkinSet().PictureFolder(m_strSkinFolder) + QStringLiteral("MenuNormal.jpg"),
                       pictures.normal, nullptr, devicePixelRatioF())) {
    // Without its picture the menu is a plain light list of the items it shows.
    const int rows = nVisible > 0 ? nVisible : int(kSettingsMenuItems.size());
    pictures.normal = QImage(m_btnSetting.width(), rows * qMax(nItemHeight, 24) + 2, QImage::Format_RGB32);
    pictures.normal.fill(Qt::white);
  }
  pictures.over = pictures.normal;
  pictures.down = pictures.normal;
  pictures.disable = pictures.normal;

  auto* menu = new CBtnMenu(this);
  m_pSettingsMenu = menu;
  // A press on the settings button while the menu is open only closes it.
  menu->SetNoReplayWidget(&m_btnSetting);
  menu->SetListPictures(std::move(pictures));
  // Right under the settings button, at its left edge.
  menu->SetAnchor(m_btnSetting.mapToGlobal(QPoint(0, m_btnSetting.height())));
  menu->SetOffsets(1, 1);
  menu->SetVisibleCount(nVisible);
  if (const QString strip = SkinText(buttons, kSectionMain, kScrollBarId); !strip.isEmpty()) {
    menu->SetScrollBarResource(strip.toInt());
  }
  menu->SetCaptionAlignment(CBitmapBtn::kAlignLeft);
  menu->SetCaptionIndent(number(kAttrOffsetX, 0));
  menu->SetItemHeight(nItemHeight);
  menu->SetCaptionFont(attribute(kAttrFont), number(kAttrSize, -1), number(kAttrFontWidth, -1));
  menu->SetColors(kMenuCaptionNormal, kMenuCaptionOver);
  for (const SettingsMenuItem& item : kSettingsMenuItems) {
    menu->AddMenuItem(SkinText(strings, kSectionFuncList, item.captionKey), item.id);
  }
  // The list posts its messages: they arrive after the click has been handled.
  connect(menu, &CBtnMenu::messagePosted, this, [this](quint32 nMessage, quint32 wParam, quint32 lParam) {
    DefWindowProc(int(nMessage), wParam, lParam);
  });
  menu->Create();

  if (IsUpdateItemDisabled(m_strLatestVersion, ReadSoftwareVersion(m_strProgramFolder),
                           menu->VisibleCount())) {
    if (CBitmapListBtn* update = menu->SlotButton(kUpdateItemSlot); update != nullptr) {
      update->setEnabled(false);
    }
  }
  // Screen readers hear it as the settings button's menu; the keyboard walks its rows
  // (arrows, Space) and Escape closes it, back to the settings button. Opened from the
  // keyboard, it starts on its first row.
  menu->setObjectName(kListSubMode.toString());
  SetMenuOpener(menu, &m_btnSetting);
  auto* keys = new MenuKeyboard(menu, [this] {
    CloseSettingsMenu();
    activateWindow();
    m_btnSetting.setFocus(Qt::TabFocusReason);
  });
  if (m_btnSetting.IsKeyboardClick()) {
    keys->FocusRow(0);
  }
}
