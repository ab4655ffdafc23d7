/*
 * Builds the hidden Simple Download window and ties it to its DownloadDriver. The driver holds the
 * request and the display state. This window copies the request into its edits at start
 * (MembersToControls), copies the edits back when the driver emits controlsToMembers, and refills
 * its labels on displayChanged. Buttons forward to the driver, the save picker or the proxy
 * dialog, and percentages also reach the optional slider and busy popup. DoModal must run after
 * the setters, and done() stops the driver before the window closes.
 */
#include "app/ui/DlgDownload.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "app/ui/DialogIds.h"
#include "app/ui/DlgSetProxy.h"
#include "app/ui/InputGate.h"
#include "skin/widgets/AccessibleControls.h"

namespace {

// Gives the widget its dialog id as object name and hands the same pointer back, so creating and
// naming fit in one expression.
template <typename Widget>
Widget* Control(Widget* widget, int id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

QLabel* Label(int id) { return Control(new QLabel, id); }

}  // namespace

DlgDownload::DlgDownload(QWidget* parent) : QDialog(parent) {
  using namespace dlg_ids::download;
  setWindowTitle(QStringLiteral("Simple Download"));
  // It runs downloads without ever appearing; a screen reader must not meet it either.
  SetAccessibleUnseen(this);
  m_pUrlEdit = Control(new QLineEdit, kUrl);
  m_pOffsetEdit = Control(new QLineEdit, kStartOffset);
  // Only digits can be typed, so the later toLongLong reads either a number or an empty text,
  // which gives 0.
  m_pOffsetEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  m_pUserAgentEdit = Control(new QLineEdit, kUserAgent);
  m_pHeaderEdit = Control(new QPlainTextEdit, kHeaderLines);
  m_pProxyButton = Control(new QPushButton(QStringLiteral("Proxy")), kProxy);
  m_pDownloadButton = Control(new QPushButton(QStringLiteral("Download")), kDownload);
  m_pDownloadButton->setDefault(true);
  m_pProgress = Control(new QProgressBar, kProgress);
  m_pStatus = Label(kStatus);
  m_pTotal = Label(kTotal);
  m_pDownloaded = Label(kDownloaded);
  m_pSpeed = Label(kSpeed);
  m_pElapsed = Label(kElapsed);
  m_pMd5 = Label(kMd5);
  m_pSaveButton = Control(new QPushButton(QStringLiteral("Save")), kSave);
  m_pRequestHeaders = Control(new QPlainTextEdit, kRequestHeaders);
  m_pResponseHeaders = Control(new QPlainTextEdit, kResponseHeaders);
  m_pRequestHeaders->setReadOnly(true);
  m_pResponseHeaders->setReadOnly(true);

  auto* layout = new QGridLayout(this);
  layout->setSizeConstraint(QLayout::SetNoConstraint);  // the window shrinks to 0x0
  int row = 0;
  // Each control takes a full row across the three columns; the three buttons share the row after
  // the last one.
  for (QWidget* widget : std::initializer_list<QWidget*>{
           m_pUrlEdit, m_pOffsetEdit, m_pUserAgentEdit, m_pHeaderEdit, m_pProgress, m_pStatus, m_pTotal,
           m_pDownloaded, m_pSpeed, m_pElapsed, m_pMd5, m_pRequestHeaders, m_pResponseHeaders}) {
    layout->addWidget(widget, row++, 0, 1, 3);
  }
  layout->addWidget(m_pProxyButton, row, 0);
  layout->addWidget(m_pSaveButton, row, 1);
  layout->addWidget(m_pDownloadButton, row, 2);

  // The Download button goes straight to the driver; the dialog learns the outcome only through
  // the driver's signals below.
  connect(m_pDownloadButton, &QPushButton::clicked, &m_driver, &DownloadDriver::OnOK);
  connect(m_pSaveButton, &QPushButton::clicked, this, &DlgDownload::OnSave);
  connect(m_pProxyButton, &QPushButton::clicked, this, &DlgDownload::OnProxy);
  connect(&m_driver, &DownloadDriver::controlsToMembers, this, &DlgDownload::ControlsToMembers);
  connect(&m_driver, &DownloadDriver::displayChanged, this, &DlgDownload::ShowDisplay);
  connect(&m_driver, &DownloadDriver::urlRejected, this, [this](const QString& title, const QString& text) {
    m_pUrlEdit->setToolTip(title + u'\n' + text);
  });
  // A close the driver asks for goes through reject(), hence through done() and the driver's
  // OnDestroy.
  connect(&m_driver, &DownloadDriver::closeRequested, this, &DlgDownload::reject);
  connect(&m_driver, &DownloadDriver::progressChanged, this, [this](int nPercent) {
    ShowProgress(nPercent);
    if (m_pLoadingDlg != nullptr) {
      m_pLoadingDlg->SetProgress(nPercent);
    }
  });
  // The busy popup only follows the statistics; the slider also goes to the end.
  connect(&m_driver, &DownloadDriver::progressEnded, this, [this] { ShowProgress(100); });
}

// OnDestroy may run again after done(): with nothing running it only stops the timers.
DlgDownload::~DlgDownload() { m_driver.OnDestroy(); }

void DlgDownload::SetUrl(const QString& strUrl) {
  // Setting only the edit would not last, because OnInitDialog copies the driver's request into
  // the controls.
  m_driver.SetUrl(strUrl);
  m_pUrlEdit->setText(strUrl);
}

int DlgDownload::DoModal() {
  // Invisible: nothing is mapped on screen and the focus stays where it was.
  setAttribute(Qt::WA_DontShowOnScreen);
  setAttribute(Qt::WA_ShowWithoutActivating);
  OnInitDialog();
  if (m_pCancelButton == nullptr) {
    return exec();
  }
  // A modal loop would hold back the cancel button's clicks too: the loop runs without
  // modality and a gate lets user input reach that button only.
  const InputGate gate(m_pCancelButton);
  QEventLoop loop;
  // done() emits finished after stopping the driver, which ends this loop; result() then holds the
  // code passed to done().
  connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  show();
  loop.exec(QEventLoop::DialogExec);
  return result();
}

void DlgDownload::OnInitDialog() {
  // The driver is prepared first, so the controls below show its starting request.
  m_driver.OnInitDialog();
  // A zero size together with the free layout constraint keeps the invisible window at 0x0.
  setGeometry(0, 0, 0, 0);
  MembersToControls();
}

void DlgDownload::MembersToControls() {
  const HttpRequestInfo& info = m_driver.RequestInfo();
  m_pUrlEdit->setText(info.m_strUrl);
  m_pOffsetEdit->setText(QString::number(info.m_nStartOffset));
  m_pUserAgentEdit->setText(info.m_strUserAgent);
  m_pHeaderEdit->setPlainText(info.m_strHeader);
  ShowDisplay();
}

void DlgDownload::ControlsToMembers() {
  HttpRequestInfo& info = m_driver.RequestInfo();
  info.m_strUrl = m_pUrlEdit->text();
  info.m_nStartOffset = m_pOffsetEdit->text().toLongLong();
  info.m_strUserAgent = m_pUserAgentEdit->text();
  // The edit keeps lines apart with "\n"; header lines end in CR LF.
  QString header;
  // Example: "A: 1\n\n  B: 2 " becomes "A: 1\r\nB: 2\r\n"; empty lines are dropped and each kept
  // line is trimmed.
  for (const QString& line : m_pHeaderEdit->toPlainText().split(u'\n', Qt::SkipEmptyParts)) {
    header += line.trimmed() + QStringLiteral("\r\n");
  }
  info.m_strHeader = header;
}

void DlgDownload::ShowDisplay() {
  const DownloadDisplay& shown = m_driver.Display();
  m_pStatus->setText(shown.status);
  m_pTotal->setText(shown.total);
  m_pDownloaded->setText(shown.downloaded);
  m_pSpeed->setText(shown.speed);
  m_pElapsed->setText(shown.elapsed);
  m_pMd5->setText(shown.md5);
  m_pRequestHeaders->setPlainText(shown.requestHeaders);
  m_pResponseHeaders->setPlainText(shown.responseHeaders);
  // The range is set each time so the value reads as a percentage; the clamp shows 130 as 100 and
  // -5 as 0.
  m_pProgress->setRange(0, 100);
  m_pProgress->setValue(std::clamp(shown.progress, 0, 100));
  m_pDownloadButton->setText(shown.caption);
  m_pSaveButton->setEnabled(shown.saveEnabled);
}

void DlgDownload::OnSave() {
  QFileDialog picker(this);
  picker.setAcceptMode(QFileDialog::AcceptSave);
  // Nothing is saved when the picker is cancelled or returns no file; otherwise the first chosen
  // file gets the body.
  if (picker.exec() == QDialog::Accepted && !picker.selectedFiles().isEmpty()) {
    m_driver.SaveBody(picker.selectedFiles().first());
  }
}

void DlgDownload::OnProxy() {
  // The proxy dialog edits its own copy of the request; SetProxy runs only on acceptance, so
  // Cancel leaves the driver unchanged.
  DlgSetProxy proxy(m_driver.RequestInfo(), this);
  if (proxy.exec() == QDialog::Accepted) {
    m_driver.SetProxy(proxy.RequestInfo());
  }
}

void DlgDownload::ShowProgress(int nPercent) {
  // Only a changed position is set and repainted, so repeated signals with the same percentage
  // cost nothing.
  if (m_pProgressBar != nullptr && m_pProgressBar->GetPos() != nPercent) {
    m_pProgressBar->SetPos(nPercent);
    m_pProgressBar->Repaint();
  }
}

void DlgDownload::done(int result) {
  // OnDestroy runs before QDialog::done emits finished, so it has already run by the time
  // DoModal's loop ends and returns.
  m_driver.OnDestroy();
  QDialog::done(result);
}
