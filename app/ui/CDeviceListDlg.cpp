#include "app/ui/CDeviceListDlg.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QUrl>
#include <QtMath>

#include "app/core/AppFolders.h"
#include "app/core/DebugMode.h"
#include "app/core/InstallState.h"
#include "app/core/PackageDigest.h"
#include "app/core/PanelRules.h"
#include "app/core/ProgramLaunch.h"
#include "app/ui/DevicePicture.h"
#include "app/ui/DlgDownload.h"
#include "app/ui/DownloadCauseText.h"
#include "app/zip/ZipReader.h"
#include "common/platform/FolderTree.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/bus/BroadcastMessages.h"
#include "skin/SkinKeys.h"
#include "skin/SkinLookup.h"
#include "skin/SkinRect.h"
#include "skin/SkinSet.h"
#include "skin/widgets/AccessibleControls.h"
#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/CWarnDlg.h"
#include "skin/widgets/KeyboardFocus.h"
#include "skin/widgets/MenuNotification.h"
#include "skin/widgets/SkinColor.h"
#include "skin/widgets/SkinPictures.h"

using namespace skinkey;

namespace {

constexpr QStringView kButtonKeys[] = {kButtonInstall,   kButtonStart,        kButtonUpdate,
                                       kButtonUninstall, kButtonFwUpdate,     kButtonDownloadAgain,
                                       kButtonAbort,     kButtonDownloadFail, kButtonDownloadProcess};
// Caption colours (0x00BBGGRR): dark grey for rows, and for the selected row or the one
// under the mouse the accent red of the popups, which reads well on the light tile
// where pure red does not.
constexpr quint32 kRowCaptionNormal = 0x333333;
// On the dark strip: a light red for the failure caption and a quiet grey for the
// status line and the failure's cause, both well above 4.5:1 against the strip, and
// both darker than the white progress caption, which stays the strip's brightest text.
constexpr quint32 kFailureCaption = 0x646EFF;
constexpr QRgb kStatusGrey = 0xFF99A0AA;
// The status line shrinks to this share of the caption size before it is cut short.
constexpr int kStatusMinPercent = 80;
constexpr quint32 kRowCaptionOver = CWarnDlg::kCaptionRed;

QRect SkinRectOf(QStringView section, QStringView key) {
  const SkinRect r = ParseSkinRect(SkinText(CurrentSkinSet().Buttons(), section, key));
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

int NumberAttribute(QStringView key, QStringView name, int fallback) {
  bool ok = false;
  const int value = SkinAttribute(CurrentSkinSet().Buttons(), kSectionDeviceList, key, name).toInt(&ok);
  return ok ? value : fallback;
}

bool FileExists(const QString& path) { return QFileInfo(path).isFile(); }

// The registered message of the link-state exchange with the device programs.
constexpr QStringView kSyncMessageName = u"TARVIK_DEV_SYNC";
// Its wParam's low word: a device program's report, and the panel's own toggle.
constexpr quint32 kSyncReport = 1;
constexpr quint32 kSyncToggle = 2;

quint32 DeviceWord(const DEVICE_INFO& d) { return (d.nVid & 0xFFFF) | ((d.nPid & 0xFFFF) << 16); }

}  // namespace

// The panel's slider as the download dialog's progress view.
class CDeviceListDlg::SliderTarget final : public DownloadProgressBar {
 public:
  explicit SliderTarget(CDeviceListDlg& panel) : m_panel(panel) {}
  int GetPos() const override { return m_panel.m_slider.Value(); }
  void SetPos(int nPos) override {
    m_panel.m_slider.SetValue(nPos);
    emit m_panel.sliderSet(nPos);
  }
  void Repaint() override { m_panel.m_slider.repaint(); }

 private:
  CDeviceListDlg& m_panel;
};

class CDeviceListDlg::BusyScope {
 public:
  explicit BusyScope(CDeviceListDlg& panel) : m_panel(panel) { ++m_panel.m_nBusy; }
  ~BusyScope() {
    if (--m_panel.m_nBusy == 0 && m_panel.m_bRebuildPending) {
      m_panel.m_bRebuildPending = false;
      m_panel.RebuildList();
    }
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  CDeviceListDlg& m_panel;
};

namespace {

// The busy popup as the download dialog's progress view.
class PopupTarget final : public DownloadLoadingPopup {
 public:
  explicit PopupTarget(CLoadingDlg& popup) : m_popup(popup) {}
  void SetProgress(int nPercent) override { m_popup.SetProgress(nPercent); }

 private:
  CLoadingDlg& m_popup;
};
}  // namespace

CDeviceListDlg::CDeviceListDlg(QWidget* parent) : CBaseDlg(parent) {
  m_strSkinKey = kSectionDeviceList.toString();
  SetAccessiblePanel(this);
  for (int i = 0; i < kButtonCount; ++i) {
    connect(&m_buttons[i], &CBitmapBtn::clicked, this, [this, i] { OnButton(i); });
  }
}

CDeviceListDlg::~CDeviceListDlg() = default;

void CDeviceListDlg::OnInitDialog() {
  if (m_strDataFolder.isEmpty()) {
    m_strDataFolder = DataFolder();
  }
  CBaseDlg::OnInitDialog();
  m_nSyncMessage = platform::RegisterMessage(kSyncMessageName.toString());
  RebuildList();
  // Tab walks the main window and the panel as one: top to bottom, left to right.
  SortTabOrder(window());
}

void CDeviceListDlg::LoadSkin() {
  CBaseDlg::LoadSkin();
  setAccessibleName(SkinText(CurrentSkinSet().Strings(), kSectionAccessible, kSectionDeviceList));
  const QString folder = CurrentSkinSet().PictureFolder(m_strSkinFolder);
  CreateSkinSlider(m_slider, this, m_statePictures, kSectionDeviceList, kSliderProgress);
  m_slider.SetValue(0);
  for (int i = 0; i < kButtonCount; ++i) {
    CreateSkinButton(m_buttons[i], kSectionDeviceList, kButtonKeys[i], m_statePictures, this, true,
                     CBitmapBtn::kAlignCentre, 0, -1);
  }
  // The failure caption stands inside the strip where the progress caption goes; with
  // no pictures of its own it shows the strip the panel paints under it.
  CBitmapBtn& fail = m_buttons[kDownloadFail];
  const QRect process = m_buttons[kDownloadProcess].geometry();
  fail.setGeometry(process);
  fail.SetPictures(QImage(), QImage(), QImage(), QImage());
  fail.m_crNormal = kFailureCaption;
  fail.m_crOver = kFailureCaption;
  fail.m_crDown = kFailureCaption;
  fail.m_nAlign = CBitmapBtn::kAlignCentre;
  m_nFailureFontHeight = fail.m_nFontHeight;
  fail.update();
  // The status line spans the strip's content, from the progress caption to ABORT's end,
  // with a little room at both ends so that it stays clear of the strip's round ends.
  const int inset = process.height() / 4;
  m_rcStatus =
      QRect(process.topLeft(),
            QPoint(std::max(process.right(), m_buttons[kAbort].geometry().right()), process.bottom()))
          .adjusted(inset, 0, -inset, 0);
  if (m_pStatusLine == nullptr) {
    m_pStatusLine = new QWidget(this);
    m_pStatusLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetAccessibleStatusLine(m_pStatusLine);
  }
  m_pStatusLine->setGeometry(m_rcStatus);
  m_pStatusLine->lower();
  m_rcBigPicture = SkinRectOf(kSectionDeviceList, kPicBigDevRect);
  m_rcList = SkinRectOf(kSectionDeviceList, kListLedMode);
  m_rcLink = SkinRectOf(kSectionDeviceList, kPicLinkRect);
  const char* linkFiles[] = {"LinkOver.jpg", "LinkNormal.jpg", "LinkDisable.jpg"};
  for (int i = 0; i < 3; ++i) {
    LoadSkinPicture(folder + QLatin1String(linkFiles[i]), m_linkPictures[i]);
  }
  if (!m_linkPictures[1].isNull()) {
    m_rcLink.setSize(m_linkPictures[1].size());
  }
  m_strLinkText = SkinText(CurrentSkinSet().Strings(), kSectionDeviceList, kStrLinkRect);
  m_rcLinkText = SkinRectOf(kSectionDeviceList, kStrLinkRect);
  m_nLinkTextSize = NumberAttribute(kStrLinkRect, kAttrSize, 12);
  CreateRowList();
  // The panel's own background, once the controls have their pictures.
  QImage background;
  if (LoadSkinPicture(folder + SkinText(CurrentSkinSet().Skins(), kSectionDeviceList, kNormal2),
                      background)) {
    m_normal = background;
  }
}

QRect CDeviceListDlg::StatePictureArea() const {
  // The row list cuts its hover, selected and disabled rows from the panel's pictures too.
  return CBaseDlg::StatePictureArea().united(
      QRect(QPoint(0, 0), SkinRectOf(kSectionDeviceList, kListLedMode).bottomRight()));
}

void CDeviceListDlg::CreateRowList() {
  auto* list = new CBtnMenu(this);
  // A part of the panel, not a popup of its own.
  list->setParent(this, Qt::Widget);
  // Screen readers name the list by its key.
  list->setObjectName(kListLedMode.toString());
  m_pRowList = list;
  CBtnMenu::Pictures pictures;
  const QRect rect = m_rcList.isValid() ? m_rcList : QRect(0, 0, width(), height() / 2);
  const auto cut = [&](const QImage& from) { return CutPicture(from, rect); };
  pictures.normal = cut(m_normal);
  pictures.over = cut(m_over.isNull() ? m_normal : m_over);
  pictures.down = cut(m_down.isNull() ? m_normal : m_down);
  pictures.disable = cut(m_disable.isNull() ? m_normal : m_disable);
  if (pictures.normal.isNull()) {
    pictures.normal = QImage(rect.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    pictures.normal.fill(Qt::white);
  }
  list->SetListPictures(std::move(pictures));
  list->SetAnchor(rect.topLeft());
  list->SetVisibleCount(NumberAttribute(kListLedMode, kAttrItemNum, 3));
  list->SetCaptionAlignment(CBitmapBtn::kAlignCentre);
  list->SetCaptionIndent(NumberAttribute(kListLedMode, kAttrOffsetX, 0));
  list->SetItemHeight(NumberAttribute(kListLedMode, kAttrItemHeight, -1));
  list->SetCaptionFont(SkinAttribute(CurrentSkinSet().Buttons(), kSectionDeviceList, kListLedMode, kAttrFont),
                       NumberAttribute(kListLedMode, kAttrSize, -1));
  list->SetColors(kRowCaptionNormal, kRowCaptionOver);
  if (const QString strip = SkinText(CurrentSkinSet().Buttons(), kSectionMain, kScrollBarId);
      !strip.isEmpty()) {
    list->SetScrollBarResource(strip.toInt());
  }
  connect(list, &CBtnMenu::messagePosted, this,
          [this](quint32 message, quint32 /*wParam*/, quint32 lParam) { OnRowMessage(message, lParam); });
  list->Create();
  // The keyboard walks the rows with the arrows and flips the current row's link with
  // Space, as a click on its link marker does.
  m_pListKeys = new ListKeyboard(
      list, [this](int row) { SelectDevice(row); }, [this](int row) { ToggleLink(row); });
  SetListRowSwitch(list, {m_strLinkText,
                          [this](int row) -> std::optional<bool> {
                            const DEVICE_INFO* d = RowRecord(row);
                            return d != nullptr ? std::optional<bool>(d->bLinkOn != 0) : std::nullopt;
                          },
                          [this](int row) { ToggleLink(row); }});
  for (int slot = 0; slot < list->SlotCount(); ++slot) {
    CBitmapListBtn* row = list->SlotButton(slot);
    row->m_nRichMode = 1;
    row->SetMarker(m_linkPictures[0], m_linkPictures[1], m_linkPictures[2],
                   QRect(QPoint(0, 0), m_linkPictures[1].size()), m_rcLink.topLeft());
    row->SetSecondText(m_strLinkText, m_rcLinkText, m_nLinkTextSize);
    row->SetTileReader([this](void* userData) {
      const auto* d = static_cast<const DEVICE_INFO*>(userData);
      CBitmapListBtn::TileRecord record;
      if (const QImage* small = SmallPicture(d); small != nullptr) {
        record.picture = *small;
      }
      record.active = d->bLinkKnown != 0;
      record.flagged = d->bLinkOn != 0;
      return record;
    });
  }
}

int CDeviceListDlg::RowCount() const { return m_pRowList != nullptr ? int(m_pRowList->Items().size()) : 0; }

DEVICE_INFO* CDeviceListDlg::RowRecord(int row) const {
  if (row < 0 || row >= RowCount()) {
    return nullptr;
  }
  return static_cast<DEVICE_INFO*>(m_pRowList->Items()[size_t(row)].pUserData);
}

const QImage* CDeviceListDlg::BigPicture(const DEVICE_INFO* d) const {
  const auto it = m_bigPictures.constFind(d);
  return it == m_bigPictures.constEnd() ? nullptr : &*it;
}

const QImage* CDeviceListDlg::SmallPicture(const DEVICE_INFO* d) const {
  const auto it = m_smallPictures.constFind(d);
  return it == m_smallPictures.constEnd() ? nullptr : &*it;
}

void CDeviceListDlg::RebuildList() {
  if (m_nBusy > 0) {
    m_bRebuildPending = true;
    return;
  }
  // Picture downloads run modal loops: a device change meanwhile rebuilds once after.
  const BusyScope busy(*this);
  const DEVICE_INFO* remembered = RowRecord(m_nSelected);
  if (m_bListBuilt) {
    LoadAllPictures(nullptr);
  } else {
    CLoadingDlg popup(this);
    popup.SetWork(this);
    popup.DoModal();
  }
  m_bListBuilt = true;
  m_pRowList->RemoveAllItems();
  const bool debug = IsDebugMode();
  int row = 0;
  for (const auto& d : m_devices) {
    if (!IsListed(*d, debug)) {
      continue;
    }
    BMPMENUINFO item;
    item.szText = DeviceTextOf(d->szName);
    item.nCommandId = kRowCommandBase + row;
    item.pUserData = d.get();
    m_pRowList->AddMenuItem(std::move(item));
    if (d.get() == remembered) {
      m_nSelected = row;
    }
    ++row;
  }
  SendSync(0, 0);
  const int rows = RowCount();
  m_pRowList->RefreshItems(m_pRowList->TopIndex() > 0 ? -1 : 0);
  m_pRowList->UpdateBar();
  m_nSelected = std::min(m_nSelected, rows - 1);
  m_nSelected = std::max(m_nSelected, 0);
  SelectDevice(m_nSelected);
  // A failed download of the device still listed stays on show: the user has not yet
  // chosen between DOWNLOAD_AGAIN and ABORT. When its device dropped out, so does the
  // failure.
  if (m_bDownloadFailed && remembered != nullptr && RowRecord(m_nSelected) == remembered) {
    SetActionButtonsEnabled(false);
    ShowDownloadFailed();
  } else {
    m_bDownloadFailed = false;
  }
  setVisible(rows > 0);
  emit rowsChanged(rows);
}

int CDeviceListDlg::LoadAllPictures(CLoadingDlg* popup) {
  const bool debug = IsDebugMode();
  // One time budget for every picture download of this pass: a server that drips its
  // pictures delays the rows by this much at most; what is still missing comes with
  // the next rebuild.
  m_pictureDeadline = QDeadlineTimer(m_nPictureTimeMs);
  for (const auto& d : m_devices) {
    RefreshInstallState(*d);
    if (IsListed(*d, debug)) {
      LoadDevicePictures(*d, popup);
    } else {
      // Only rows that show them keep pictures.
      m_bigPictures.remove(d.get());
      m_smallPictures.remove(d.get());
    }
  }
  return 0;
}

void CDeviceListDlg::FetchPicture(const QString& url, const QString& file, CLoadingDlg* popup) {
  if (url.isEmpty() || FileExists(file) || m_pictureDeadline.hasExpired()) {
    return;
  }
  DlgDownload download(this);
  download.SetUrl(WithHttpScheme(url));
  download.SetSavePath(file);
  download.SetAutoRun(true);
  // Pictures are kept in memory: the same cap as the catalog files, and no more time
  // than is left of this pass's budget.
  download.Driver().SetMaxBodySize(kMaxInMemoryDownload);
  download.Driver().RequestInfo().m_nTimeout = int(std::max<qint64>(1, m_pictureDeadline.remainingTime()));
  std::unique_ptr<PopupTarget> busy;
  if (popup != nullptr) {
    busy = std::make_unique<PopupTarget>(*popup);
    download.SetLoadingDlg(busy.get());
  }
  download.DoModal();
}

void CDeviceListDlg::LoadDevicePictures(DEVICE_INFO& d, CLoadingDlg* popup) {
  const QString folder = PictureFolder(m_strDataFolder, d);
  platform::CreateFolderTree(folder);
  const QString bigUrl = DeviceTextOf(d.szBigPicUrl);
  const QString big = PictureFile(folder, QStringLiteral("Big"), bigUrl);
  FetchPicture(bigUrl, big, popup);
  if (!m_bigPictures.contains(&d) && FileExists(big)) {
    if (QImage picture = LoadDevicePicture(big, ShownSize(m_rcBigPicture.size())); !picture.isNull()) {
      m_bigPictures.insert(&d, picture);
    }
  }
  const QString smallUrl = DeviceTextOf(d.szSmallPicUrl);
  const QString small = PictureFile(folder, QStringLiteral("Small"), smallUrl);
  FetchPicture(smallUrl, small, popup);
  if (!m_smallPictures.contains(&d)) {
    QString file = small;
    if (!FileExists(file)) {
      const QString type = DeviceTextOf(d.szType);
      const QString skins = CurrentSkinSet().ProgramFolder() + QStringLiteral("Skins/");
      file = type == QLatin1String("Mouse")      ? skins + QStringLiteral("mouse.png")
             : type == QLatin1String("Keyboard") ? skins + QStringLiteral("Keyboard.png")
                                                 : QString();
    }
    const QSize tile = m_pRowList != nullptr && m_pRowList->SlotCount() > 0
                           ? m_pRowList->SlotButton(0)->size()
                           : m_rcBigPicture.size();
    if (QImage picture = file.isEmpty() ? QImage() : LoadDevicePicture(file, ShownSize(tile));
        !picture.isNull()) {
      m_smallPictures.insert(&d, picture);
    }
  }
}

QSize CDeviceListDlg::ShownSize(QSize size) const {
  // Sharp at the screen's scale: the picture keeps as many pixels as the screen shows.
  const qreal ratio = std::max<qreal>(1.0, devicePixelRatioF());
  return QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio));
}

QString CDeviceListDlg::DownloadPackage(const QString& url, const QString& path) {
  DlgDownload download(this);
  download.SetUrl(url);
  download.SetSavePath(path);
  download.SetAutoRun(true);
  // A package may be large, but never so large that the disk fills.
  download.Driver().SetKeepDiskMargin(true);
  SliderTarget slider(*this);
  download.SetProgressBar(&slider);
  // ABORT stays clickable while the rest of the program waits, as in a modal loop.
  download.SetCancelButton(&m_buttons[kAbort]);
  m_pPackageDownload = &download;
  m_bPackageCancelled = false;
  download.DoModal();
  m_pPackageDownload = nullptr;
  m_strFailureCause = DownloadCauseText(download.Driver().LastFailure());
  return download.Result();
}

void CDeviceListDlg::SelectDevice(int index) {
  const int rows = RowCount();
  if (index >= rows) {
    index = rows - 1;
  }
  if (index < 0) {
    m_pActionDevice = nullptr;
    SetStatus({});
    update(m_rcBigPicture);
    return;
  }
  m_nSelected = index;
  m_pRowList->SelectItem(index, true);
  m_pListKeys->CurrentRowChanged();
  DEVICE_INFO* d = RowRecord(index);
  RefreshInstallState(*d);
  if (d->bInstalled == 0) {
    d->bLinkKnown = 0;
    m_pRowList->RefreshItems(-1);
  }
  SendSync(0, DeviceWord(*d));
  const ButtonStates states = ComputeButtonStates(*d, IsDebugMode());
  m_buttons[kInstall].setEnabled(states.install);
  m_buttons[kStart].setEnabled(states.start);
  m_buttons[kUpdate].setEnabled(states.update);
  m_buttons[kUninstall].setEnabled(states.uninstall);
  m_buttons[kFwUpdate].setEnabled(states.firmwareUpdate);
  for (int i = kInstall; i <= kFwUpdate; ++i) {
    m_buttons[i].show();
  }
  ShowDownloadButtons(false, false);
  m_buttons[kDownloadAgain].hide();
  m_buttons[kAbort].hide();
  SetSlider(0);
  m_pRowList->setEnabled(true);
  if (d != m_pActionDevice) {
    m_pActionDevice = nullptr;
  }
  SetStatus(m_pActionDevice != nullptr ? m_actionLine : RestingStatus(*d));
  update(m_rcBigPicture);
}

void CDeviceListDlg::SetStatus(const StatusLine& line) {
  m_strStatus = ::StatusText(
      line, [](QStringView key) { return SkinText(CurrentSkinSet().Strings(), kSectionDeviceList, key); });
  update(m_rcStatus);
  TellScreenReadersTheStatus();
}

void CDeviceListDlg::TellScreenReadersTheStatus() {
  // Screen readers say the middle dot between the parts as a word; a full stop is a pause.
  QString text = QString(m_strStatus).replace(QStringLiteral(" · "), QStringLiteral(". "));
  if (text.isEmpty() && m_bDownloadFailed) {
    // The failure caption, then its cause when one is known.
    text = m_buttons[kDownloadFail].accessibleName();
    if (!m_strFailureCause.isEmpty()) {
      text += QStringLiteral(". ") + m_strFailureCause;
    }
  }
  if (m_pStatusLine != nullptr) {
    m_pStatusLine->setAccessibleName(text);
  }
  for (int i = kInstall; i <= kAbort; ++i) {
    m_buttons[i].setAccessibleDescription(text);
  }
}

void CDeviceListDlg::HandFocusToActions() {
  m_actionFocus.HandTo({&m_buttons[kInstall], &m_buttons[kStart], &m_buttons[kUpdate], &m_buttons[kUninstall],
                        &m_buttons[kFwUpdate]});
}

void CDeviceListDlg::NoteActionDone(PanelAction action, const QString& versionBefore, DEVICE_INFO& d) {
  RefreshInstallState(d);
  m_actionLine = ActionStatus(action, versionBefore, d);
  m_pActionDevice = &d;
}

QColor CDeviceListDlg::StatusColour() { return QColor::fromRgb(kStatusGrey); }

QColor CDeviceListDlg::FailureColour() { return ColorFromSkin(kFailureCaption); }

QFont CDeviceListDlg::StripFont(int pixelSize) const {
  QFont font(m_buttons[kDownloadProcess].FontFace());
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(1, pixelSize));
  return font;
}

void CDeviceListDlg::SetSlider(int value) {
  emit sliderSet(value);
  if (m_slider.Value() != value) {
    m_slider.SetValue(value);
    m_slider.repaint();
  }
}

void CDeviceListDlg::SendSync(quint32 wParam, quint32 lParam) {
  emit syncBroadcast(wParam, lParam);
  platform::Broadcast(m_nSyncMessage, wParam, lParam);
}

void CDeviceListDlg::WindowProc(quint32 message, quint32 wParam, quint32 lParam) {
  if (message != 0 && message == m_nSyncMessage) {
    OnSyncReport(wParam, lParam);
  }
}

void CDeviceListDlg::OnSyncReport(quint32 wParam, quint32 lParam) {
  // Only a device program's report counts; the panel's own messages come back too.
  if ((wParam & 0xFFFF) != kSyncReport) {
    return;
  }
  const quint32 vid = lParam & 0xFFFF;
  const quint32 pid = lParam >> 16;
  for (const auto& d : m_devices) {
    if ((d->nVid & 0xFFFF) == vid && (d->nPid & 0xFFFF) == pid) {
      d->bLinkOn = (wParam >> 16) != 0 ? 1 : 0;
      d->bLinkKnown = 1;
      if (m_pRowList != nullptr) {
        m_pRowList->RefreshItems(-1);
      }
      return;
    }
  }
}

void CDeviceListDlg::ShowDownloadButtons(bool fail, bool process) {
  m_buttons[kDownloadFail].setVisible(fail);
  m_buttons[kDownloadProcess].setVisible(process);
}

void CDeviceListDlg::SetActionButtonsEnabled(bool enabled) {
  for (int i = kInstall; i <= kFwUpdate; ++i) {
    m_buttons[i].setEnabled(enabled);
  }
  m_pRowList->setEnabled(enabled);
}

void CDeviceListDlg::OnButton(int button) {
  // Any use of the panel closes the main window's settings menu.
  emit panelUsed();
  m_actionFocus.ActionStarted();
  switch (button) {
    case kInstall:
      RunPackage(m_nSelected, PackageMode::Install);
      break;
    case kUpdate:
      RunPackage(m_nSelected, PackageMode::Update);
      break;
    case kDownloadAgain:
      RunPackage(m_nSelected, PackageMode::Repeat);
      break;
    case kFwUpdate:
      FirmwareUpdate();
      break;
    case kAbort:
      Abort();
      break;
    case kStart:
      StartProgram();
      break;
    case kUninstall:
      Uninstall();
      break;
    default:
      break;
  }
}

void CDeviceListDlg::OnRowMessage(quint32 message, quint32 lParam) {
  emit panelUsed();
  const int row = int(lParam >> 16) - kRowCommandBase;
  if (row < 0 || row >= RowCount()) {
    return;
  }
  if (message == kMenuItemChosen) {
    SelectDevice(row);
  } else if (message == kMenuItemRightClicked) {
    ToggleLink(row);
  }
}

void CDeviceListDlg::ToggleLink(int row) {
  emit panelUsed();
  DEVICE_INFO* d = RowRecord(row);
  if (d == nullptr) {
    return;
  }
  d->bLinkOn = d->bLinkOn != 0 ? 0 : 1;
  SendSync(kSyncToggle | (quint32(d->bLinkOn) << 16), DeviceWord(*d));
  m_pRowList->RefreshItems(-1);
}

void CDeviceListDlg::Abort() {
  if (m_pPackageDownload != nullptr) {
    // During a package download ABORT cancels it; RunPackage then goes back.
    m_bPackageCancelled = true;
    m_pPackageDownload->reject();
    return;
  }
  m_bDownloadFailed = false;
  m_strFailureCause.clear();
  m_actionFocus.Rest();
  SetActionButtonsEnabled(true);
  SelectDevice(m_nSelected);
  SelectDevice(m_nSelected);
  HandFocusToActions();
}

QString CDeviceListDlg::PackageFolderOf(const DEVICE_INFO& d) const { return PrivatePackageFolder(d); }

void CDeviceListDlg::RunPackage(int row, PackageMode requested) {
  const BusyScope busy(*this);
  const PackageMode mode = m_modes.Resolve(requested);
  m_bDownloadFailed = false;
  m_strFailureCause.clear();
  m_pActionDevice = nullptr;
  SetStatus({});
  m_actionFocus.Rest();
  SetActionButtonsEnabled(false);
  DEVICE_INFO* d = RowRecord(row);
  if (d == nullptr) {
    SetActionButtonsEnabled(true);
    return;
  }
  const QString versionBefore = DeviceTextOf(d->szDisplayVersion);
  // Empty when the private package folder cannot be had: nothing is downloaded then.
  const QString folder = PackageFolderOf(*d);
  const QString file = folder.isEmpty() ? QString() : PackageFile(folder, PackageUrl(*d, mode));
  if (file.isEmpty() || !platform::CreateFolderTree(folder) ||
      (!FileExists(file) && !FetchPackage(PackageUrl(*d, mode), file)) || !PackageIsReady(*d, mode, file)) {
    if (m_bPackageCancelled) {
      // Cancelled by the user: back to where the action started, nothing kept.
      m_bPackageCancelled = false;
      platform::DeleteFolderTree(folder);
      Abort();
      return;
    }
    ShowDownloadFailed();
    return;
  }
  const bool unpacked = UnpackPackage(file, folder);
  const QString program = PackageProgramPath(folder, PackageProgramName(*d, mode));
  // A package that is no archive is the program itself when the catalog names it so;
  // it arrived without the execute bit, which it gets here, inside the private folder
  // and after the digest check.
  if (!unpacked && !program.isEmpty() && QFileInfo(program) == QFileInfo(file)) {
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  if (!program.isEmpty() && FileExists(program)) {
    RunAndWait(program, QString());
    const PanelAction action = mode == PackageMode::Firmware ? PanelAction::Firmware
                               : mode == PackageMode::Update ? PanelAction::Update
                                                             : PanelAction::Install;
    NoteActionDone(action, versionBefore, *d);
  }
  SetSlider(0);
  SelectDevice(m_nSelected);
  HandFocusToActions();
  platform::DeleteFolderTree(folder);
}

bool CDeviceListDlg::FetchPackage(const QString& url, const QString& file) {
  ShowDownloadButtons(false, true);
  // The strip offers ABORT while the package comes.
  m_buttons[kAbort].show();
  m_buttons[kAbort].setEnabled(true);
  // The download lets input reach ABORT only: the keyboard must be there to use it.
  m_actionFocus.HandTo({&m_buttons[kAbort]});
  const QString result = DownloadPackage(WithHttpScheme(url), file);
  m_actionFocus.Rest();
  m_buttons[kAbort].hide();
  ShowDownloadButtons(false, false);
  if (result != QLatin1String("Success")) {
    QFile::remove(file);
    return false;
  }
  return FileExists(file);
}

bool CDeviceListDlg::PackageIsReady(const DEVICE_INFO& d, PackageMode mode, const QString& file) {
  // A package whose digest differs from the one the catalog lists is not the package
  // meant: it goes, and the action ends as a failed download.
  if (CheckPackageDigest(file, PackageSha256(d, mode)) == DigestCheck::Mismatch) {
    QFile::remove(file);
    m_strFailureCause = DownloadCauseText(
        {DownloadCause::SignatureRefused, 0, QUrl(WithHttpScheme(PackageUrl(d, mode))).host()});
    return false;
  }
  return FileExists(file);
}

void CDeviceListDlg::ShowDownloadFailed() {
  // An error page that arrived in full has driven the slider to 100; a full bar beside
  // "failed" would read as success.
  m_bDownloadFailed = true;
  SetSlider(0);
  SetStatus({});
  PlaceFailureText();
  ShowDownloadButtons(true, false);
  for (Button button : {kDownloadAgain, kAbort}) {
    m_buttons[button].show();
    m_buttons[button].setEnabled(true);
  }
  m_actionFocus.HandTo({&m_buttons[kDownloadAgain], &m_buttons[kAbort]});
}

bool CDeviceListDlg::UnpackPackage(const QString& file, const QString& folder) {
  SetSlider(0);
  // A package that is not a zip archive (an installer program itself) has no items.
  std::unique_ptr<ZipReader> zip = ZipReader::Open(file, folder);
  if (zip != nullptr) {
    const int n = zip->Count();
    for (int i = 0; i < n; ++i) {
      ArchiveEntry entry;
      if (zip->Describe(i, entry) == ArchiveResult::Success) {
        zip->Extract(i, folder + entry.name);
      }
      SetSlider(i * 100 / n);
    }
  }
  SetSlider(100);
  return zip != nullptr;
}

void CDeviceListDlg::PlaceFailureText() {
  CBitmapBtn& fail = m_buttons[kDownloadFail];
  const QRect place = m_buttons[kDownloadProcess].geometry();
  fail.m_nFontHeight = m_nFailureFontHeight;
  fail.SetToolTipText(m_strFailureCause);
  m_rcCause = QRect();
  if (m_strFailureCause.isEmpty()) {
    fail.setGeometry(place);
    return;
  }
  // Two lines in the caption's height with a margin above and below (for accents and
  // marks under the line): the caption a little smaller if need be, the cause a fifth
  // smaller than the caption.
  const int margin = place.height() / 18;
  QFont title = StripFont(m_nFailureFontHeight);
  QFont cause = StripFont(m_nFailureFontHeight * 4 / 5);
  for (int size = m_nFailureFontHeight; size > 1; --size) {
    title = StripFont(size);
    title.setWeight(QFont::Weight(fail.m_nFontWeight));
    cause = StripFont(size * 4 / 5);
    if (QFontMetrics(title).height() + QFontMetrics(cause).height() <= place.height() - 2 * margin) {
      fail.m_nFontHeight = size;
      break;
    }
  }
  const int titleHeight = QFontMetrics(title).height();
  const int causeHeight = QFontMetrics(cause).height();
  const int slack = std::max(0, place.height() - titleHeight - causeHeight) / 2;
  const int top = place.top() + slack;
  // The caption's widget takes the slack above and below its line, so that marks
  // reaching past the line are not cut; the cause is drawn under it.
  fail.setGeometry(place.left(), top - slack, place.width(), titleHeight + 2 * slack);
  m_rcCause = QRect(place.left(), top + titleHeight, place.width(), causeHeight);
  m_nCauseFontHeight = cause.pixelSize();
  update(place);
}

void CDeviceListDlg::FirmwareUpdate() {
  DEVICE_INFO* d = RowRecord(m_nSelected);
  if (d == nullptr) {
    return;
  }
  CWarnDlg popup(this);
  popup.SetSkinKeys(kSectionWarnDlg.toString(), kSectionWarnDlg.toString());
  popup.SetTextSection(QStringLiteral("FW_UPDATES"));
  if (const QString info = DeviceTextOf(d->szFirmwareInfo); !info.isEmpty()) {
    popup.SetExtraText(QStringLiteral(" (%1)").arg(info));
  }
  if (popup.DoModal() == 1) {
    RunPackage(m_nSelected, PackageMode::Firmware);
  }
}

void CDeviceListDlg::StartProgram() {
  DEVICE_INFO* d = RowRecord(m_nSelected);
  if (d == nullptr) {
    return;
  }
  const CommandSplit start = ::StartProgram(*d);
  if (FileExists(start.program)) {
    raise();
    // The program's own window comes forward first, so that the started one may take
    // the foreground from it.
    LaunchProgram(start.program, start.arguments, window()->windowTitle());
  } else {
    CWarnDlg popup(this);
    popup.SetSkinKeys(kSectionWarnDlgOk.toString(), kSectionWarnDlgOk.toString());
    popup.SetTextSection(QStringLiteral("NO_FILE"));
    popup.DoModal();
  }
  m_pActionDevice = nullptr;
  SelectDevice(m_nSelected);
}

void CDeviceListDlg::Uninstall() {
  DEVICE_INFO* d = RowRecord(m_nSelected);
  if (d == nullptr) {
    return;
  }
  const CommandSplit command = UninstallProgram(*d, {platform::ProgramFilesFolder()});
  const QString versionBefore = DeviceTextOf(d->szDisplayVersion);
  m_pActionDevice = nullptr;
  SetStatus({});
  m_actionFocus.Rest();
  {
    const BusyScope busy(*this);
    if (!command.program.isEmpty()) {
      RunAndWait(command.program, command.arguments);
      NoteActionDone(PanelAction::Uninstall, versionBefore, *d);
    }
    m_bRebuildPending = false;
  }
  RebuildList();
  HandFocusToActions();
}

QRect CDeviceListDlg::FitPicture(QSize size, const QRect& rect) {
  const double rw = double(size.width()) / rect.width();
  const double rh = double(size.height()) / rect.height();
  const double s = std::max(rw, rh);
  QSize drawn = size;
  if (rw > 1 || rh > 1) {
    drawn = QSize(int(size.width() / s), int(size.height() / s));
  }
  return QRect(rect.left() + (rect.width() - drawn.width()) / 2,
               rect.top() + (rect.height() - drawn.height()) / 2, drawn.width(), drawn.height());
}

void CDeviceListDlg::paintEvent(QPaintEvent* /*event*/) {
  QImage frame(size(), QImage::Format_ARGB32_Premultiplied);
  frame.fill(Qt::transparent);
  QPainter memory(&frame);
  if (!m_normal.isNull()) {
    memory.drawImage(0, 0, m_normal);
  }
  if (const QImage* big = BigPicture(RowRecord(m_nSelected)); big != nullptr && m_rcBigPicture.isValid()) {
    memory.setRenderHint(QPainter::SmoothPixmapTransform);
    memory.drawImage(FitPicture(big->size(), m_rcBigPicture), *big);
  }
  DrawStripText(memory);
  memory.end();
  QPainter painter(this);
  painter.drawImage(0, 0, frame);
}

void CDeviceListDlg::DrawStripText(QPainter& painter) const {
  const auto draw = [&](const QString& text, const QRect& rect, const QFont& font, const QColor& colour) {
    painter.setFont(font);
    painter.setPen(colour);
    // Marks above and below the line may reach past RECT: they are not cut.
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                     QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
  };
  // Only while nothing of an action shows in the strip.
  const bool stripFree = m_buttons[kDownloadProcess].isHidden() && m_buttons[kDownloadFail].isHidden() &&
                         m_buttons[kAbort].isHidden();
  if (!m_strStatus.isEmpty() && stripFree && m_rcStatus.isValid()) {
    draw(m_strStatus, m_rcStatus,
         FittedFont(m_strStatus, m_rcStatus.width(), m_buttons[kDownloadProcess].m_nFontHeight),
         StatusColour());
  }
  if (!m_strFailureCause.isEmpty() && !m_buttons[kDownloadFail].isHidden() && m_rcCause.isValid()) {
    // Already small: cut short rather than shrunk; the tooltip holds the whole text.
    draw(m_strFailureCause, m_rcCause, StripFont(m_nCauseFontHeight), StatusColour());
  }
}

QFont CDeviceListDlg::FittedFont(const QString& text, int width, int pixelSize) const {
  // A long line in a long language first shrinks a little, then is cut short.
  QFont font = StripFont(pixelSize);
  for (int size = pixelSize; size >= pixelSize * kStatusMinPercent / 100; --size) {
    font = StripFont(size);
    if (QFontMetrics(font).horizontalAdvance(text) <= width) {
      break;
    }
  }
  return font;
}
