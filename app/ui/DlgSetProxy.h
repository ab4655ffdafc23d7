#pragma once

#include <QDialog>

#include "app/net/HttpRequestInfo.h"

class QLabel;
class QLineEdit;

// Edits the proxy part of a download's request: host, port, user name and password.
// Its caller copies the four fields back only when the dialog is accepted.
class DlgSetProxy : public QDialog {
  Q_OBJECT

 public:
  explicit DlgSetProxy(const HttpRequestInfo& info, QWidget* parent = nullptr);

  const HttpRequestInfo& RequestInfo() const { return m_info; }

 public slots:
  // Takes the fields; a port that is not an integer keeps the dialog open.
  void accept() override;

 private:
  HttpRequestInfo m_info;
  QLineEdit* m_pHostEdit;
  QLineEdit* m_pPortEdit;
  QLineEdit* m_pUserEdit;
  QLineEdit* m_pPasswordEdit;
  QLabel* m_pPortError;
};
