#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

#include "skin/widgets/StatePictures.h"

class CBitmapBtn;
#include "skin/widgets/CBtnMenu.h"
class CDMarker;
class CPathField;
class CStepIndicator;
class Installation;

namespace platform {
class RegistryStore;
}

// The installer's four-step wizard: welcome and language (MAIN), destination folder
// (FOLDER), copying (INSTALL) and finish (FINISH). It draws its own skin from the
// installer folder's Skins.xml and the chosen language's Strings.xml and Buttons.xml;
// every control is an image button placed from the English buttons document. Next on
// the folder step starts the installation in two timer events.
class CQX5_SetupDlg : public QDialog {
  Q_OBJECT

 public:
  enum Step { kStepMain = 0, kStepFolder = 1, kStepInstall = 2, kStepFinish = 3 };
  static constexpr int kPhase1Timer = 532;
  static constexpr int kPhase2Timer = 533;
  static constexpr int kPhaseDelayMs = 300;
  // The wizard's results: closed after the uninstaller ran, or by Quit / Done.
  static constexpr int kResultHandedOver = 1;
  static constexpr int kResultClosed = 2;

  CQX5_SetupDlg(QString installerFolder, QString resolutionFolder, bool debug, platform::RegistryStore& store,
                QWidget* parent = nullptr);
  ~CQX5_SetupDlg() override;

  // Title, destination, the existing-installation check and the language from the
  // locale. False (result kResultHandedOver) when an installation is registered: its
  // uninstaller ran instead, or it could not be started and a message said so; the
  // wizard is done and installs nothing.
  bool InitDialog();

  // Applies a language index: reloads the three skin documents and every caption.
  void ApplyLanguage(int languageIndex);
  void ApplyStep();

  int Step() const { return m_nStep; }
  int Language() const { return m_nLanguage; }
  const QString& Destination() const { return m_strDestination; }
  CBtnMenu* LanguageList() const { return m_pLangMenu; }
  CDMarker* Progress() const { return m_pProgress; }
  CStepIndicator* StepIndicator(int step) const { return m_stepButtons[static_cast<size_t>(step)]; }
  CPathField* PathField() const { return m_pPath; }
  // The card that holds each step's texts and controls, in window coordinates.
  QRect Card() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override {}

 private:
  struct Control {
    const char* section;
    QString key;
    CBitmapBtn* button;
    int pictureStep;
  };

  void LoadSkinFiles();
  void LoadPictures();
  void CreateControls();
  // Places BUTTON (a plain image button when none is given) from the skin entry.
  CBitmapBtn* AddControl(const char* section, const QString& key, int pictureStep, quint32 normal,
                         quint32 over, int align, bool defaultColours = false, CBitmapBtn* button = nullptr);
  void SetCaptions();
  void OnCommand(CBitmapBtn* button);
  void OnNext();
  void OnBrowse();
  void OnDone();
  // FROMKEYBOARD: the current language's row takes the keyboard's focus.
  void OpenLanguageList(bool fromKeyboard);
  void CloseLanguageList();
  void OnMenuMessage(quint32 message, quint32 wParam, quint32 lParam);
  void RunPhase1();
  void RunPhase2();
  void ShowFailures();
  void ShowUninstallerNotStarted();
  const StatePictures& PicturesOf(int step) const { return m_statePictures[static_cast<size_t>(step)]; }

  QString m_strInstallerFolder;
  QString m_strResolutionFolder;
  bool m_bDebug;
  platform::RegistryStore& m_store;

  int m_nStep = kStepMain;
  int m_nLanguage = 0;
  QString m_strDestination;

  // NORMAL, OVER, DOWN, DISABLE of each step (DISABLE only for MAIN).
  std::array<std::array<QImage, 4>, 4> m_pictures;
  std::array<StatePictures, 4> m_statePictures;
  std::vector<Control> m_controls;
  std::array<CStepIndicator*, 4> m_stepButtons{};
  CBitmapBtn* m_pNext = nullptr;
  CBitmapBtn* m_pQuit = nullptr;
  CBitmapBtn* m_pSel = nullptr;
  CBitmapBtn* m_pBack = nullptr;
  CBitmapBtn* m_pBrowse = nullptr;
  CPathField* m_pPath = nullptr;
  CBitmapBtn* m_pDone = nullptr;
  CBitmapBtn* m_pReady = nullptr;
  CBitmapBtn* m_pFinishContent = nullptr;
  std::array<std::vector<CBitmapBtn*>, 4> m_stepLabels;
  CDMarker* m_pProgress = nullptr;
  QPointer<CBtnMenu> m_pLangMenu;

  QTimer m_phase1;
  QTimer m_phase2;
  std::unique_ptr<Installation> m_pInstallation;
};
