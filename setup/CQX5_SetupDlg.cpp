#include "setup/CQX5_SetupDlg.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "common/SetupLog.h"
#include "setup/CDMarker.h"
#include "setup/CDirectoryDialog.h"
#include "setup/CPathField.h"
#include "setup/CStepIndicator.h"
#include "setup/SetupLanguage.h"
#include "setup/core/ExistingInstallation.h"
#include "setup/core/Installation.h"
#include "skin/SkinFolders.h"
#include "skin/SkinKeys.h"
#include "skin/SkinLookup.h"
#include "skin/SkinRect.h"
#include "skin/SkinSet.h"
#include "skin/widgets/AccessibleControls.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/KeyboardFocus.h"
#include "skin/widgets/MenuNotification.h"
#include "skin/widgets/PopupAnswer.h"
#include "skin/widgets/SkinFonts.h"
#include "skin/widgets/SkinPictures.h"

namespace {

constexpr std::array<const char*, 4> kStepSections = {"MAIN", "FOLDER", "INSTALL", "FINISH"};
constexpr std::array<const char*, 4> kPictureKeys = {"NORMAL", "OVER", "DOWN", "DISABLE"};
enum { kNormal = 0, kOver = 1, kDown = 2, kDisable = 3 };

// Colours in the skin's 0x00BBGGRR layout.
// The skin's accent red: pure red fails contrast on the light hover surface.
constexpr quint32 kRed = 0x1E14C8;
constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kGrey = 0xAAAAAA;
// The language list's captions: light on the list's dark surface, white under the
// mouse. The list's own defaults (dark grey) are meant for light lists and cannot be
// read on the installer's.
constexpr quint32 kListCaption = 0xDFD9D5;
constexpr quint32 kListCaptionOver = 0xFFFFFE;
constexpr int kSelectorInset = 20;
// The language list shows at most this many rows, fewer where the card ends sooner.
constexpr int kMaxListRows = 6;
// Room kept between the list and the card's lower edge.
constexpr int kListMargin = 4;

QStringList InstallerFontFiles() {
  return {QStringLiteral("Fonts/HeroicCondensed-Medium.otf"),
          QStringLiteral("Fonts/HeroicCondensed-Bold.otf"), QStringLiteral("Fonts/NotoSans-Regular_3.ttf"),
          QStringLiteral("Fonts/PreloSlab-Bold_0.otf")};
}

QString Key(const char* format, int number) { return QString::asprintf(format, number); }

}  // namespace

CQX5_SetupDlg::CQX5_SetupDlg(QString installerFolder, QString resolutionFolder, bool debug,
                             platform::RegistryStore& store, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      m_strInstallerFolder(std::move(installerFolder)),
      m_strResolutionFolder(std::move(resolutionFolder)),
      m_bDebug(debug),
      m_store(store) {
  setObjectName(QStringLiteral("CQX5_SetupDlg"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (m_bDebug) {
    WriteSetupLog("Ready Init");
  }
  LoadSkinFiles();
  AddSkinFonts(InstallerFontFiles());
  LoadPictures();
  CreateControls();
  if (m_bDebug) {
    WriteSetupLog("Load Skin Success");
  }
  ApplyStep();
  if (m_bDebug) {
    WriteSetupLog("Set Btn Status Success");
  }

  m_phase1.setSingleShot(true);
  m_phase1.setInterval(kPhaseDelayMs);
  m_phase1.setObjectName(QString::number(kPhase1Timer));
  connect(&m_phase1, &QTimer::timeout, this, &CQX5_SetupDlg::RunPhase1);
  m_phase2.setSingleShot(true);
  m_phase2.setInterval(kPhaseDelayMs);
  m_phase2.setObjectName(QString::number(kPhase2Timer));
  connect(&m_phase2, &QTimer::timeout, this, &CQX5_SetupDlg::RunPhase2);
}

CQX5_SetupDlg::~CQX5_SetupDlg() {
  CloseLanguageList();
  RemoveSkinFonts();
  if (m_bDebug) {
    WriteSetupLog("Destory Setup");
  }
}

bool CQX5_SetupDlg::InitDialog() {
  setWindowTitle(QStringLiteral("Tarvik Wenlo Setup"));
  m_strDestination = DefaultDestination();
  switch (HandOverToRegisteredUninstaller(m_store, m_bDebug)) {
    case ExistingInstallation::None:
      break;
    case ExistingInstallation::UninstallerRan:
      setResult(kResultHandedOver);
      return false;
    case ExistingInstallation::UninstallerNotStarted:
      ApplyLanguage(LanguageFromLocale(MessagesLocaleFromEnvironment()));
      ShowUninstallerNotStarted();
      setResult(kResultHandedOver);
      return false;
  }
  ApplyLanguage(LanguageFromLocale(MessagesLocaleFromEnvironment()));
  return true;
}

void CQX5_SetupDlg::ShowUninstallerNotStarted() {
  const QString text = SkinText(CurrentSkinSet().Strings(), u"MAIN", u"TEXT_UNINSTALLER_FAILED");
  ShowSkinMessage(this, text.isEmpty()
                            ? QStringLiteral("Tarvik Wenlo is already installed, but its uninstaller "
                                             "cannot be started. Setup ends without changing anything.")
                            : text);
}

void CQX5_SetupDlg::LoadSkinFiles() {
  SkinSet& set = CurrentSkinSet();
  set.Load(m_strInstallerFolder, LanguageFolder(m_nLanguage), m_strResolutionFolder);
  if (m_bDebug) {
    WriteSetupLog("Install Load Info: Size=%s Skin=%d Str=%d Btn=%d",
                  qUtf8Printable(QStringLiteral("Skins/") + m_strResolutionFolder),
                  set.Skins().IsEmpty() ? 0 : 1, set.Strings().IsEmpty() ? 0 : 1,
                  set.Buttons().IsEmpty() ? 0 : 1);
  }
}

void CQX5_SetupDlg::LoadPictures() {
  SkinSet& set = CurrentSkinSet();
  // A high-density screen gets the skin's @2x pictures where it has them; every size and
  // rectangle stays that of the plain pictures.
  const qreal density = devicePixelRatioF();
  const QString folder = m_strInstallerFolder + QStringLiteral("Skins/") + m_strResolutionFolder;
  for (size_t step = 0; step < kStepSections.size(); ++step) {
    const size_t pictureCount = step == kStepMain ? 4 : 3;
    for (size_t kind = 0; kind < pictureCount; ++kind) {
      const QString file = SkinText(set.Skins(), QString::fromLatin1(kStepSections[step]),
                                    QString::fromLatin1(kPictureKeys[kind]));
      if (!file.isEmpty()) {
        LoadSkinPicture(folder + file, m_pictures[step][kind], nullptr, density);
      }
    }
    // Steps without a DISABLE picture use NORMAL for it.
    const size_t disable = step == kStepMain ? kDisable : kNormal;
    m_statePictures[step] = StatePictures{&m_pictures[step][kNormal], nullptr, &m_pictures[step][kOver],
                                          &m_pictures[step][kDown], &m_pictures[step][disable]};
  }
  const QSize size = LogicalSize(m_pictures[kStepMain][kOver]);
  setFixedSize(size.isEmpty() ? QSize(720, 440) : size);
  if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
    move(screen->geometry().center() - rect().center());
  }
}

CBitmapBtn* CQX5_SetupDlg::AddControl(const char* section, const QString& key, int pictureStep,
                                      quint32 normal, quint32 over, int align, bool defaultColours,
                                      CBitmapBtn* button) {
  if (button == nullptr) {
    button = new CBitmapBtn(this);
  }
  button->m_bMiddleNotify = false;
  button->m_bCheckedOverColour = false;
  CreateSkinButton(*button, QString::fromLatin1(section), key, PicturesOf(pictureStep), this, true, align, 0);
  if (!defaultColours) {
    button->m_crNormal = normal;
    button->m_crOver = over;
    button->m_crDown = over;
  }
  button->repaint();
  m_controls.push_back({section, key, button, pictureStep});
  connect(button, &CBitmapBtn::command, this, [this, button] { OnCommand(button); });
  return button;
}

void CQX5_SetupDlg::CreateControls() {
  using B = CBitmapBtn;
  for (int n = 1; n <= 4; ++n) {
    auto* indicator = new CStepIndicator(this);
    AddControl("MAIN", Key("STEP%d", n), kStepMain, kRed, kRed, B::kAlignCentre, false, indicator);
    m_stepButtons[static_cast<size_t>(n - 1)] = indicator;
  }
  m_pNext = AddControl("MAIN", QStringLiteral("BUTTON_NEXT"), kStepMain, kWhite, kRed, B::kAlignCentre);
  m_pQuit = AddControl("MAIN", QStringLiteral("BUTTON_QUIT"), kStepMain, kWhite, kRed, B::kAlignCentre);
  m_pSel = AddControl("MAIN", QStringLiteral("BUTTON_SEL"), kStepMain, 0, 0, B::kAlignLeft, true);
  auto& mainLabels = m_stepLabels[kStepMain];
  mainLabels.push_back(
      AddControl("MAIN", QStringLiteral("TEXT_WELCOME"), kStepMain, kWhite, kWhite, B::kAlignCentre));
  for (int n = 1; n <= 3; ++n) {
    CBitmapBtn* label =
        AddControl("MAIN", Key("TEXT_CONTENT%d", n), kStepMain, kGrey, kGrey, B::kAlignCentre);
    mainLabels.push_back(label);
    if (m_bDebug) {
      const QRect place(label->mapToGlobal(QPoint(0, 0)), label->size());
      WriteSetupLog("btnTxt %d: Str:%s Pos=%d,%d,%d,%d", n, qUtf8Printable(label->Caption()), place.left(),
                    place.top(), place.width(), place.height());
    }
  }
  mainLabels.push_back(
      AddControl("MAIN", QStringLiteral("TEXT_SEL"), kStepMain, kWhite, kWhite, B::kAlignLeft));
  mainLabels.push_back(m_pSel);

  m_pBack = AddControl("FOLDER", QStringLiteral("BUTTON_BACK"), kStepFolder, kWhite, kRed, B::kAlignCentre);
  m_pBrowse = AddControl("FOLDER", QStringLiteral("BUTTON_BROWSE"), kStepFolder, 0, 0, B::kAlignCentre, true);
  m_pPath = new CPathField(this);
  AddControl("FOLDER", QStringLiteral("BUTTON_PATH"), kStepFolder, kGrey, kGrey, B::kAlignLeft, false,
             m_pPath);
  auto& folderLabels = m_stepLabels[kStepFolder];
  folderLabels.push_back(m_pPath);
  folderLabels.push_back(
      AddControl("FOLDER", QStringLiteral("TEXT_DESTINATION"), kStepFolder, kWhite, kWhite, B::kAlignCentre));
  for (int n = 1; n <= 2; ++n) {
    folderLabels.push_back(
        AddControl("FOLDER", Key("TEXT_CONTENT%d", n), kStepFolder, kGrey, kGrey, B::kAlignCentre));
  }

  auto& installLabels = m_stepLabels[kStepInstall];
  installLabels.push_back(AddControl("INSTALL", QStringLiteral("TEXT_INSTALLATION"), kStepInstall, kWhite,
                                     kWhite, B::kAlignCentre));
  installLabels.push_back(
      AddControl("INSTALL", Key("TEXT_CONTENT%d", 1), kStepInstall, kGrey, kGrey, B::kAlignCentre));

  m_pDone = AddControl("FINISH", QStringLiteral("BUTTON_DONE"), kStepFinish, kWhite, kRed, B::kAlignCentre);
  // Done hovers with the FINISH DOWN look; the finish labels look like the INSTALL step.
  {
    const QRect place = m_pDone->geometry();
    const auto& finish = m_pictures[kStepFinish];
    m_pDone->SetPictures(CutPicture(finish[kNormal], place), CutPicture(finish[kDown], place),
                         CutPicture(finish[kDown], place), CutPicture(finish[kNormal], place));
  }
  auto& finishLabels = m_stepLabels[kStepFinish];
  m_pReady =
      AddControl("FINISH", QStringLiteral("TEXT_READY"), kStepInstall, kWhite, kWhite, B::kAlignCentre);
  finishLabels.push_back(m_pReady);
  m_pFinishContent =
      AddControl("FINISH", Key("TEXT_CONTENT%d", 1), kStepInstall, kGrey, kGrey, B::kAlignCentre);
  finishLabels.push_back(m_pFinishContent);

  // The progress bar takes the place of the INSTALL entry "BUTTON_PROGRESS".
  const SkinRect entry = ParseSkinRect(SkinText(CurrentSkinSet().Buttons(), u"INSTALL", u"BUTTON_PROGRESS"));
  m_pProgress = new CDMarker(this);
  m_pProgress->setObjectName(QStringLiteral("BUTTON_PROGRESS"));
  m_pProgress->Create(ToQRect(entry));
  m_pProgress->SetPictures(m_pictures[kStepInstall][kNormal], m_pictures[kStepInstall][kDown]);
  m_pProgress->SetRange(1, 132);
  SetAccessibleProgress(
      m_pProgress, [bar = m_pProgress] { return bar->Position(); },
      [bar = m_pProgress] { return bar->Minimum(); }, [bar = m_pProgress] { return bar->Maximum(); });

  // The step names and the texts only show words: screen readers read them as text and
  // Tab passes them by. The language selector among them is a button.
  for (CStepIndicator* indicator : m_stepButtons) {
    indicator->SetTextOnly(true);
  }
  for (const auto& labels : m_stepLabels) {
    for (CBitmapBtn* label : labels) {
      label->SetTextOnly(label != m_pSel);
    }
  }
  // Tab walks each step's controls as they stand: top to bottom, left to right.
  SortTabOrder(this);
}

void CQX5_SetupDlg::ApplyLanguage(int languageIndex) {
  m_nLanguage = languageIndex;
  LoadSkinFiles();
  SetCaptions();
}

void CQX5_SetupDlg::SetCaptions() {
  SkinSet& set = CurrentSkinSet();
  for (const Control& control : m_controls) {
    const QString section = QString::fromLatin1(control.section);
    const QString face = SkinAttribute(set.Buttons(), section, control.key, skinkey::kAttrFont);
    if (!face.isEmpty()) {
      control.button->SetFontFace(face);
    }
    const QString height = SkinAttribute(set.Buttons(), section, control.key, skinkey::kAttrSize);
    if (!height.isEmpty()) {
      control.button->m_nFontHeight = height.toInt();
    }
    control.button->SetCaption(SkinText(set.Strings(), section, control.key));
  }
  m_pSel->SetCaption(SkinText(set.Strings(), u"LANGUAGE", LanguageNameKey(m_nLanguage)), kSelectorInset,
                     true);
  m_pProgress->setAccessibleName(SkinText(set.Strings(), u"INSTALL", u"TEXT_INSTALLATION"));
  // The selector shows only the language's name; what it chooses is said beside it.
  m_pSel->setAccessibleDescription(SkinText(set.Strings(), u"MAIN", u"TEXT_SEL"));
  if (m_nStep == kStepFolder) {
    m_pPath->SetCaption(m_strDestination);
  }
  update();
}

void CQX5_SetupDlg::ApplyStep() {
  if (m_bDebug) {
    WriteSetupLog("Switch Step:%d", m_nStep);
  }
  for (int n = 0; n < 4; ++n) {
    CStepIndicator* indicator = m_stepButtons[static_cast<size_t>(n)];
    indicator->SetStepLook(n < m_nStep    ? CStepIndicator::StepLook::Done
                           : n == m_nStep ? CStepIndicator::StepLook::Current
                                          : CStepIndicator::StepLook::Coming);
    indicator->setEnabled(n == m_nStep);
    const int checked = n <= m_nStep ? 1 : 0;
    if (indicator->Checked() != checked) {
      indicator->SetChecked(checked);
      indicator->repaint();
    }
  }
  for (int step = 0; step < 4; ++step) {
    for (CBitmapBtn* label : m_stepLabels[static_cast<size_t>(step)]) {
      label->setVisible(step == m_nStep);
    }
  }
  if (m_nStep < kStepMain || m_nStep > kStepFinish) {
    return;
  }
  // The keyboard follows the wizard before the controls it was on go: through the copy it
  // rests on the progress bar (Quit cannot stop the copy), and the last step hands it to
  // Done. Otherwise Qt would hand it on to Quit, or to nothing.
  if (m_nStep == kStepInstall) {
    m_pProgress->show();
    m_pProgress->setFocus(Qt::OtherFocusReason);
  } else if (m_nStep == kStepFinish) {
    m_pDone->show();
    m_pDone->setFocus(Qt::TabFocusReason);
  }
  m_pProgress->setVisible(m_nStep == kStepInstall);
  m_pDone->setVisible(m_nStep == kStepFinish);
  m_pQuit->setVisible(m_nStep != kStepFinish);
  m_pBack->setVisible(m_nStep == kStepFolder);
  // The destination can be chosen on the folder step, so Browse is shown there.
  m_pBrowse->setVisible(m_nStep == kStepFolder);
  if (m_nStep >= kStepInstall) {
    m_pNext->setVisible(false);
  }
  if (m_nStep == kStepFolder) {
    m_pPath->SetCaption(m_strDestination);
    m_pPath->SetToolTipText(m_strDestination);
  }
}

void CQX5_SetupDlg::paintEvent(QPaintEvent*) {
  const int step = (m_nStep >= kStepMain && m_nStep <= kStepFinish) ? m_nStep : kStepMain;
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  painter.drawImage(0, 0, m_pictures[static_cast<size_t>(step)][kNormal]);
}

void CQX5_SetupDlg::mousePressEvent(QMouseEvent* event) {
  CloseLanguageList();
  if (event->button() == Qt::LeftButton && windowHandle() != nullptr) {
    windowHandle()->startSystemMove();
  }
}

void CQX5_SetupDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();  // neither closes the wizard
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void CQX5_SetupDlg::OnCommand(CBitmapBtn* button) {
  const bool listWasOpen = !m_pLangMenu.isNull();
  CloseLanguageList();
  if (button == m_pNext) {
    OnNext();
  } else if (button == m_pBack) {
    if (m_nStep > kStepMain) {
      --m_nStep;
      ApplyStep();
      update();
    }
  } else if (button == m_pQuit) {
    if (m_nStep != kStepInstall) {  // copying cannot be interrupted
      done(kResultClosed);
    }
  } else if (button == m_pBrowse) {
    OnBrowse();
  } else if (button == m_pDone) {
    OnDone();
  } else if (button == m_pSel && !listWasOpen) {
    OpenLanguageList(m_pSel->IsKeyboardClick());
  }
}

void CQX5_SetupDlg::OnNext() {
  if (m_nStep == kStepMain) {
    // Next stays enabled, and keeps the keyboard's focus: a disabled Next would hand it on
    // to Quit, where a second Space would end the installer.
    m_nStep = kStepFolder;
    ApplyStep();
    update();
  } else if (m_nStep == kStepFolder) {
    m_strDestination = m_pPath->Caption();
    m_nStep = kStepInstall;
    // The step first takes the keyboard to the progress bar; then Next goes.
    ApplyStep();
    m_pNext->setEnabled(false);
    update();
    m_phase1.start();
  }
}

void CQX5_SetupDlg::OnBrowse() {
  if (m_nStep != kStepFolder) {
    return;
  }
  CDirectoryDialog picker(this);
  const QString chosen = picker.Browse(m_strDestination);
  if (chosen.isEmpty()) {
    return;
  }
  m_strDestination = chosen;
  m_pPath->SetCaption(chosen);
  m_pPath->SetToolTipText(chosen);
}

void CQX5_SetupDlg::OnDone() {
  StartInstalledProgram(m_strDestination, m_bDebug);
  done(kResultClosed);
}

QRect CQX5_SetupDlg::Card() const {
  const QRect card = ToQRect(ParseSkinRect(SkinText(CurrentSkinSet().Buttons(), u"MAIN", u"CARD")));
  // A skin without the entry: the window itself is the limit.
  return card.isEmpty() ? rect() : card;
}

void CQX5_SetupDlg::OpenLanguageList(bool fromKeyboard) {
  XmlTree& buttons = CurrentSkinSet().Buttons();
  auto* menu = new CBtnMenu(this);
  menu->setObjectName(QStringLiteral("LanguageList"));
  menu->setAccessibleName(SkinText(CurrentSkinSet().Strings(), u"MAIN", u"TEXT_SEL"));
  const QString folder = m_strInstallerFolder + QStringLiteral("Skins/") + m_strResolutionFolder;
  const QString picture = folder + QStringLiteral("SubMenu.jpg");
  // The current language's row is drawn from the pressed-row picture; skins without
  // one show it like the others.
  const QString current = folder + QStringLiteral("SubMenuCurrent.jpg");
  menu->LoadListPictures(picture, picture, QFileInfo::exists(current) ? current : picture, picture);
  const QString sizeText = SkinAttribute(buttons, u"MAIN", u"BUTTON_SEL", skinkey::kAttrSize);
  menu->SetCaptionFont(SkinAttribute(buttons, u"MAIN", u"BUTTON_SEL", skinkey::kAttrFont),
                       sizeText.isEmpty() ? -1 : sizeText.toInt());
  // The list opens under the selector and ends inside the card, above the footer with
  // Quit and Next: as many rows as fit there, with a 1-pixel margin above and below.
  const int top = m_pSel->geometry().bottom() - 1;
  const int itemHeight = m_pSel->height() - 4;
  const int room = Card().bottom() - kListMargin - top - 2;
  const int rows = qBound(1, room / qMax(1, itemHeight), kMaxListRows);
  menu->SetAnchor(mapToGlobal(QPoint(m_pSel->x(), top)));
  menu->SetVisibleCount(rows);
  menu->SetItemHeight(itemHeight);
  menu->SetOffsets(0, 1);
  menu->SetCaptionAlignment(CBitmapBtn::kAlignLeft);
  menu->SetCaptionIndent(kSelectorInset);
  menu->SetStretch(true);
  menu->SetColors(kListCaption, kListCaptionOver);
  menu->SetScrollBarTone(ScrollBarTone::kDark);  // beside the list's dark rows
  const QList<int> order = LanguageListOrder();
  for (int index : order) {
    menu->AddMenuItem(SkinText(CurrentSkinSet().Strings(), u"LANGUAGE", LanguageNameKey(index)), index);
  }
  connect(menu, &CBtnMenu::messagePosted, this, &CQX5_SetupDlg::OnMenuMessage, Qt::QueuedConnection);
  if (!menu->Create()) {
    delete menu;
    return;
  }
  // The current language is the list's selected row, scrolled into view.
  const qsizetype position = order.indexOf(m_nLanguage);
  if (position >= 0) {
    menu->SelectItem(static_cast<int>(position), true);
  }
  m_pLangMenu = menu;
  SetMenuOpener(menu, m_pSel);
  // Arrows walk the languages, Space picks one, Escape closes the list and goes back to
  // the selector.
  auto* keys = new MenuKeyboard(menu, [this] {
    CloseLanguageList();
    activateWindow();
    m_pSel->setFocus(Qt::TabFocusReason);
  });
  if (fromKeyboard) {
    keys->FocusRow(static_cast<int>(std::max<qsizetype>(0, position)));
  }
}

void CQX5_SetupDlg::CloseLanguageList() {
  if (m_pLangMenu) {
    m_pLangMenu->hide();
    m_pLangMenu->deleteLater();
    m_pLangMenu = nullptr;
  }
}

void CQX5_SetupDlg::OnMenuMessage(quint32 message, quint32, quint32 lParam) {
  if (message != kMenuItemChosen) {
    return;
  }
  CloseLanguageList();
  ApplyLanguage(static_cast<int>(lParam >> 16));
}

void CQX5_SetupDlg::RunPhase1() {
  InstallSettings settings;
  settings.installerFolder = m_strInstallerFolder;
  settings.languageFolder = LanguageFolder(m_nLanguage);
  settings.destination = m_strDestination;
  settings.debug = m_bDebug;
  m_pInstallation = std::make_unique<Installation>(settings, m_store);
  // The bar spans the package being installed, so it fills once, at the last file.
  m_pProgress->SetRange(0, qMax(1, m_pInstallation->FilesToCopy()));
  m_pProgress->SetPosition(0);
  m_pInstallation->SetProgressHandler([this](int filesCopied) { m_pProgress->SetPosition(filesCopied); });
  m_pInstallation->RunPhase1();
  m_phase2.start();
}

void CQX5_SetupDlg::RunPhase2() {
  m_pInstallation->RunPhase2();
  ShowFailures();
  m_nStep = kStepFinish;
  ApplyStep();
  update();
}

void CQX5_SetupDlg::ShowFailures() {
  const QStringList& failures = m_pInstallation->Failures();
  if (failures.isEmpty()) {
    return;
  }
  // The finish step says that the installation is incomplete instead of inviting the
  // user to start the program; what failed is in the text's tooltip.
  XmlTree& strings = CurrentSkinSet().Strings();
  const QString title = SkinText(strings, u"FINISH", u"TEXT_FAILED");
  const QString text = SkinText(strings, u"FINISH", u"TEXT_FAILED_CONTENT1");
  m_pReady->SetCaption(title.isEmpty() ? QStringLiteral("Installation incomplete") : title);
  m_pFinishContent->SetCaption(text.isEmpty() ? QStringLiteral("Some files could not be installed.") : text);
  m_pFinishContent->SetToolTipText(failures.join(QLatin1Char('\n')));
}
