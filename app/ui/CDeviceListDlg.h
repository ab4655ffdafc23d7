#pragma once

#include <QDeadlineTimer>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRect>

#include <array>

#include "app/core/DeviceInfo.h"
#include "app/core/PackagePlan.h"
#include "app/core/PanelStatus.h"
#include "app/ui/ActionFocus.h"
#include "app/ui/DownloadProgressBar.h"
#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CLoadingDlg.h"
#include "skin/widgets/CPngHSliderBar.h"

class CBtnMenu;
class ListKeyboard;
class QPainter;
class DlgDownload;

// The device panel: the catalog's devices that are plugged in or installed as a list
// of tiles, the selected device's big picture, a progress slider and the nine action
// buttons (install, start, update, uninstall, firmware update and the four download
// states). It owns the device records and their pictures. The rows are one list for the
// keyboard (arrows move the selection, Space flips the current row's link) and for
// screen readers (one item per row, the selected one selected).
class CDeviceListDlg : public CBaseDlg, public LoadingJob {
  Q_OBJECT

 public:
  // The buttons in their order.
  enum Button {
    kInstall,
    kStart,
    kUpdate,
    kUninstall,
    kFwUpdate,
    kDownloadAgain,
    kAbort,
    kDownloadFail,
    kDownloadProcess,
    kButtonCount
  };
  // Rows carry this command id plus their index.
  static constexpr int kRowCommandBase = 8192;
  static constexpr int kTemplateId = 129;

  explicit CDeviceListDlg(QWidget* parent = nullptr);
  ~CDeviceListDlg() override;

  void SetSkinFolder(const QString& folder) { m_strSkinFolder = folder; }
  // Takes over the catalog's records.
  void SetDevices(DeviceList devices) { m_devices = std::move(devices); }
  DeviceList& Devices() { return m_devices; }
  const DeviceList& Devices() const { return m_devices; }
  // Where the picture cache lives (ends in "/"); the program's data folder unless a
  // test says.
  void SetDataFolder(const QString& folder) { m_strDataFolder = folder; }
  // How long one pass over the rows may spend on picture downloads, all together.
  static constexpr int kPictureTimeMs = 10000;
  void SetPictureTimeLimit(int ms) { m_nPictureTimeMs = ms; }

  void RebuildList();
  void SelectDevice(int index);
  int LoadAllPictures(CLoadingDlg* popup = nullptr);
  void LoadDevicePictures(DEVICE_INFO& d, CLoadingDlg* popup);
  // Install, update (mode 1, 2), firmware (3) or the last mode again (0).
  void RunPackage(int row, PackageMode mode);
  // The panel's share of the main window's messages: a TARVIK_DEV_SYNC message
  // (MESSAGE is its registered id) is handled, anything else is left alone.
  void WindowProc(quint32 message, quint32 wParam, quint32 lParam);
  // The id of TARVIK_DEV_SYNC in this program; 0 until the panel is initialised.
  quint32 SyncMessageId() const { return m_nSyncMessage; }

  int Run(CLoadingDlg& popup) override { return LoadAllPictures(&popup); }

  CBitmapBtn& ButtonAt(Button button) { return m_buttons[button]; }
  CPngHSliderBar& Slider() { return m_slider; }
  CBtnMenu* RowList() const { return m_pRowList; }
  int RowCount() const;
  int SelectedRow() const { return m_nSelected; }
  DEVICE_INFO* RowRecord(int row) const;
  const QImage* BigPicture(const DEVICE_INFO* d) const;
  const QImage* SmallPicture(const DEVICE_INFO* d) const;
  QRect BigPictureRect() const { return m_rcBigPicture; }
  // Where the selected device's big picture is drawn, for a picture of SIZE.
  static QRect FitPicture(QSize size, const QRect& rect);
  // The status line in the strip under the buttons: the selected device's state at
  // rest, what the last action did until the selection changes or the next action
  // starts; empty while an action runs or its download failed.
  const QString& StatusText() const { return m_strStatus; }
  // Where the status line is drawn: the strip's width, the progress caption's height.
  QRect StatusRect() const { return m_rcStatus; }
  // Why the last package download failed, drawn under the failure caption; empty when
  // there is no failure or no cause is known.
  const QString& FailureCause() const { return m_strFailureCause; }
  QRect FailureCauseRect() const { return m_rcCause; }
  // The colours of the status line, the failure caption and its cause on the strip.
  static QColor StatusColour();
  static QColor FailureColour();

 signals:
  // A button or a row of the panel was used: the main window closes its settings menu.
  void panelUsed();
  // Every row set that leaves no row hides the panel; the main window shows its text.
  void rowsChanged(int count);
  // A TARVIK_DEV_SYNC message the panel broadcast (wParam, lParam).
  void syncBroadcast(quint32 wParam, quint32 lParam);
  // Every value the progress slider is given, by downloads and unpacking alike.
  void sliderSet(int value);

 protected:
  void OnInitDialog() override;
  void LoadSkin() override;
  QRect StatePictureArea() const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class SliderTarget;
  class BusyScope;
  void CreateRowList();
  void OnButton(int button);
  void OnRowMessage(quint32 message, quint32 lParam);
  // Flips the link state of ROW's device and tells the device programs.
  void ToggleLink(int row);
  void SetActionButtonsEnabled(bool enabled);
  void ShowDownloadButtons(bool fail, bool process);
  void Abort();
  void StartProgram();
  void Uninstall();
  void FirmwareUpdate();
  // Downloads a device picture into FILE unless it is there, capped in size and in
  // the time left of this pass's picture budget.
  void FetchPicture(const QString& url, const QString& file, CLoadingDlg* popup);
  // SIZE in the screen's pixels.
  QSize ShownSize(QSize size) const;
  // Downloads a package with the slider as progress and ABORT as its cancel button.
  QString DownloadPackage(const QString& url, const QString& path);
  QString PackageFolderOf(const DEVICE_INFO& d) const;
  void SetSlider(int value);
  void SendSync(quint32 wParam, quint32 lParam);
  void OnSyncReport(quint32 wParam, quint32 lParam);
  // Downloads the package into FILE when it is not there yet; false when it failed.
  bool FetchPackage(const QString& url, const QString& file);
  // The one place where a package file in the package folder is accepted before
  // anything in it is unpacked or run, whether it was just downloaded or was there
  // already. False leaves the panel in the download-failed state.
  bool PackageIsReady(const DEVICE_INFO& d, PackageMode mode, const QString& file);
  void ShowDownloadFailed();
  // Lays the failure caption and its cause line out in the progress caption's place.
  void PlaceFailureText();
  // Shows LINE in the strip, in the skin's texts.
  void SetStatus(const StatusLine& line);
  // Screen readers find the strip's text in the status line and as the description of
  // the buttons it is about: the status, or the failed download with its cause.
  void TellScreenReadersTheStatus();
  // The keyboard, if the action began there, goes to the first usable action button.
  void HandFocusToActions();
  // Notes what an action did to D; the line stays until the selection changes.
  void NoteActionDone(PanelAction action, const QString& versionBefore, DEVICE_INFO& d);
  QFont StripFont(int pixelSize) const;
  // The strip's font at PIXELSIZE, or a little smaller where TEXT is wider than WIDTH.
  QFont FittedFont(const QString& text, int width, int pixelSize) const;
  // The status line, or the failure's cause, over the strip in the panel's picture.
  void DrawStripText(QPainter& painter) const;
  // Unpacks every item of the zip archive FILE into FOLDER, moving the slider; false
  // when FILE is no zip archive.
  bool UnpackPackage(const QString& file, const QString& folder);

  quint32 m_nSyncMessage = 0;
  // While an action or a rebuild runs its modal loops, a device change only notes that
  // the rows must be rebuilt; the rebuild follows when that is over, so that it cannot
  // undo an action's button states half-way or rebuild the rows inside a rebuild.
  int m_nBusy = 0;
  bool m_bRebuildPending = false;
  // The selected device's package download failed and DOWNLOAD_AGAIN / ABORT wait.
  bool m_bDownloadFailed = false;
  DeviceList m_devices;
  CBtnMenu* m_pRowList = nullptr;
  ListKeyboard* m_pListKeys = nullptr;
  bool m_bListBuilt = false;
  CPngHSliderBar m_slider;
  std::array<CBitmapBtn, kButtonCount> m_buttons;
  ActionFocus m_actionFocus{this, &m_slider};
  int m_nSelected = 0;
  QRect m_rcBigPicture;
  QRect m_rcList;
  QRect m_rcLink;
  QRect m_rcLinkText;
  QString m_strLinkText;
  int m_nLinkTextSize = 0;
  std::array<QImage, 3> m_linkPictures;  // over, normal, disable
  QString m_strDataFolder;
  PackageModeMemory m_modes;
  QHash<const DEVICE_INFO*, QImage> m_bigPictures;
  QHash<const DEVICE_INFO*, QImage> m_smallPictures;
  int m_nPictureTimeMs = kPictureTimeMs;
  QDeadlineTimer m_pictureDeadline;
  // The package download under way, which ABORT cancels; null when none runs.
  DlgDownload* m_pPackageDownload = nullptr;
  bool m_bPackageCancelled = false;
  // The status line, and the device whose last action it reports (null at rest).
  QString m_strStatus;
  const DEVICE_INFO* m_pActionDevice = nullptr;
  StatusLine m_actionLine;
  QRect m_rcStatus;
  // Where screen readers find the status line; the panel paints it.
  QWidget* m_pStatusLine = nullptr;
  QString m_strFailureCause;
  QRect m_rcCause;
  int m_nFailureFontHeight = 14;
  int m_nCauseFontHeight = 11;
};
