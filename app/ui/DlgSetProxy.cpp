/*
 * Builds the Set Proxy form over a copy of a download's request, with one line edit per proxy
 * field filled from that copy, and checks the port when Ok is pressed. Only an accepted dialog has
 * written the edits back into the copy that RequestInfo returns.
 */
#include "app/ui/DlgSetProxy.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/DialogIds.h"

namespace {

// The edit gets the dialog id as object name and becomes a labelled row; the dialog owns it once
// the form is added to its layout.
QLineEdit* AddField(QFormLayout* form, const QString& label, int id, const QString& text) {
  auto* edit = new QLineEdit(text);
  edit->setObjectName(QString::number(id));
  form->addRow(label, edit);
  return edit;
}

}  // namespace

DlgSetProxy::DlgSetProxy(const HttpRequestInfo& info, QWidget* parent) : QDialog(parent), m_info(info) {
  using namespace dlg_ids::proxy;
  setWindowTitle(QStringLiteral("Set Proxy"));
  auto* form = new QFormLayout;
  m_pHostEdit = AddField(form, QStringLiteral("IP"), kHost, m_info.m_strProxyHost);
  m_pPortEdit = AddField(form, QStringLiteral("Port"), kPort, QString::number(m_info.m_nProxyPort));
  m_pUserEdit = AddField(form, QStringLiteral("User Name"), kUserName, m_info.m_strProxyUsername);
  m_pPasswordEdit = AddField(form, QStringLiteral("Password"), kPassword, m_info.m_strProxyPassword);
  // A password is not shown to whoever looks at the screen.
  m_pPasswordEdit->setEchoMode(QLineEdit::Password);
  // Hidden until a port is refused; a hidden label takes no room in the layout.
  m_pPortError = new QLabel;
  m_pPortError->setObjectName(QStringLiteral("portError"));
  m_pPortError->hide();

  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QString::number(kOk));
  // As the default button, Ok also answers Enter, so that path goes through the port check in
  // accept() as well.
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
      ->setObjectName(QString::number(kCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &DlgSetProxy::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &DlgSetProxy::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_pPortError);
  layout->addWidget(buttons);
}

void DlgSetProxy::accept() {
  bool isInteger = false;
  // The text is trimmed first: " 8080 " gives 8080, while "80a" or an empty field fails and keeps
  // the dialog open with the port selected.
  const int port = m_pPortEdit->text().trimmed().toInt(&isInteger);
  if (!isInteger) {
    m_pPortError->setText(QStringLiteral("Please enter an integer."));
    m_pPortError->show();
    m_pPortEdit->setFocus();
    m_pPortEdit->selectAll();
    return;
  }
  // Fields are copied only after the port passes, so a refused attempt leaves m_info as it was.
  m_info.m_strProxyHost = m_pHostEdit->text();
  m_info.m_nProxyPort = port;
  m_info.m_strProxyUsername = m_pUserEdit->text();
  m_info.m_strProxyPassword = m_pPasswordEdit->text();
  QDialog::accept();
}
