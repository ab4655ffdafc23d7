#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>

#include <memory>

#include "app/core/DeviceCatalog.h"
#include "app/core/DeviceInfo.h"
#include "app/net/DownloadFailure.h"
#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CBitmapBtn.h"

class CBtnMenu;
class CDeviceListDlg;
class DeviceChangeHandler;
class DlgDownload;
class HidHotplugSource;
class InputGate;
class QMouseEvent;
class StartupBusyOverlay;

namespace platform {
class BroadcastListener;
class BusWindow;
}  // namespace platform

// The main program's window, titled "Tarvik Wenlo". Its initialisation loads the skin;
// once the window has painted, the start sequence runs: the tray program, the two
// catalog downloads under a busy indicator with one message when they failed, the
// catalog, the plugged-in devices and the device panel. The window comes first so that a
// slow or silent server shows as a busy window, not as nothing on screen. Afterwards it
// answers its four buttons and the settings menu.
class CConfigDlg : public CBaseDlg {
  Q_OBJECT

 public:
  // The private message the window answers with 1 and otherwise ignores.
  static constexpr int kPrivateQueryMessage = 0x04FD;
  // Listed in the window directory from the initialisation until the start sequence has
  // ended, so that scripts and tests can tell when the start is done.
  static constexpr QStringView kStartingTitle = u"Tarvik BUSY_DLG";

  explicit CConfigDlg(QWidget* parent = nullptr);
  ~CConfigDlg() override;

  // Set by start-up before the window runs.
  void SetResolutionFolder(const QString& folder) { m_strSkinFolder = folder; }
  void SetLanguageIndex(int nLanguage) { m_nLanguage = nLanguage; }
  // Where the skin is read from: the running program's folder unless a test says.
  void SetProgramFolder(const QString& folder) { m_strProgramFolder = folder; }

  // The start sequence after the skin: runs once, by itself right after the window's first
  // paint (or a moment after it is shown, when no paint comes). Input other than the close
  // button is refused until the downloads end; a close, over the bus or by that button,
  // cancels them and ends the window without the rest of the sequence.
  void RunStartSequence();
  // True from the initialisation until the start sequence has ended.
  bool IsStarting() const { return m_bInitialising; }
  // The busy indicator over the window while the catalog downloads run, else null.
  StartupBusyOverlay* BusyIndicator() const { return m_pBusy; }

  // The update information of the catalog, read at start.
  const QString& LatestVersion() const { return m_strLatestVersion; }
  const QString& UpdateUrl() const { return m_strUpdateUrl; }
  // The catalog's devices: the device panel's once it has taken them over.
  const DeviceList& Devices() const;
  // The device panel, null until the start sequence has created it.
  CDeviceListDlg* DevicePanel() const { return m_pDevicePanel; }
  const CatalogReport& CatalogReading() const { return m_catalogReport; }
  // Whether the catalog downloads ran into the failure message, and its text.
  const QString& DownloadFailureShown() const { return m_strFailureText; }
  // Why the file that the failure message names failed, in the skin's words; the
  // message's last line.
  const QString& DownloadFailureCause() const { return m_strFailureCause; }

  // The settings menu: opens it under the settings button, or closes it when open.
  void OpenSettingsMenu();
  // Closes and deletes the settings menu; false when none was open (one that a press
  // elsewhere has hidden is no longer open).
  bool CloseSettingsMenu();
  // The settings menu, or null.
  CBtnMenu* SettingsMenu() const;

  // The window procedure's default handling: the settings menu's choice (0x0501, the
  // item's id in the high word of LPARAM) and the private message (answered with 1).
  int DefWindowProc(int nMessage, quint32 wParam, quint32 lParam);

  // A HID interface PATH arrived (PRESENT) or left: the records it names are marked,
  // and the panel is rebuilt when one of them changed. Fed by the device events.
  void OnDeviceChange(const QString& path, bool present);
  // A registered message broadcast in the session: the panel's TARVIK_DEV_SYNC is
  // handed to the panel, which as a part of this window does not hear broadcasts.
  void OnRegisteredMessage(quint32 message, quint32 wParam, quint32 lParam);

  CBitmapBtn& MinButton() { return m_btnMin; }
  CBitmapBtn& CloseButton() { return m_btnClose; }
  CBitmapBtn& SettingButton() { return m_btnSetting; }
  CBitmapBtn& StoreButton() { return m_btnStore; }

 protected:
  void OnInitDialog() override;
  void LoadSkin() override;
  void PaintOverlay(QPainter& painter) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void LoadSkinSet();
  void PaintButtonPictures();
  void PaintNoDeviceText();
  void CreateButtons();
  // NMAXBYTES caps the body; 0 is the cap for catalog files.
  QString DownloadFile(const QString& url, const QString& path, qint64 nMaxBytes = 0);
  void RefreshCatalog(const QString& dataFolder);
  void EndBusy();
  void CloseDuringStart();
  void ReadCatalog(const QString& dataFolder);
  void CreateDevicePanel();
  void RegisterDeviceNotification();
  void OnCommand(CBitmapBtn* button);
  void OnMenuChoice(quint32 lParam);
  void ShowVersion();
  void CloseOpenPopups();

  int m_nLanguage = 255;
  QString m_strProgramFolder;
  QIcon m_icon;
  std::unique_ptr<platform::BusWindow> m_pBusWindow;
  std::unique_ptr<platform::BusWindow> m_pStartingListing;
  bool m_bInitialising = false;
  bool m_bCloseWhenReady = false;
  bool m_bPainted = false;
  bool m_bStartRun = false;
  QString m_strDataFolder;
  // While the start's downloads run: input reaches the close button only, and the
  // indicator lies over the window.
  std::unique_ptr<InputGate> m_pStartGate;
  StartupBusyOverlay* m_pBusy = nullptr;
  // The download under way, which a close cancels; the last one's failure.
  DlgDownload* m_pRunningDownload = nullptr;
  DownloadFailure m_lastDownloadFailure;

  // The device panel lies over the whole window once it exists; until then the
  // no-device text of the background shows. CreateDevicePanel makes it.
  CDeviceListDlg* m_pDevicePanel = nullptr;
  DeviceList m_devices;
  CatalogReport m_catalogReport;
  // Device events and broadcasts, from the end of the start sequence on.
  std::unique_ptr<platform::BroadcastListener> m_pBroadcasts;
  HidHotplugSource* m_pHotplug = nullptr;
  DeviceChangeHandler* m_pDeviceChanges = nullptr;

  QString m_strLatestVersion;
  QString m_strUpdateUrl;
  QString m_strFailureText;
  QString m_strFailureCause;

  CBitmapBtn m_btnMin;
  CBitmapBtn m_btnClose;
  CBitmapBtn m_btnSetting;
  CBitmapBtn m_btnStore;
  // The window's one settings menu; its choice, the buttons and the device panel close it.
  QPointer<CBtnMenu> m_pSettingsMenu;
};
