/*
 * Keeps a process-wide queue of popup answers in function-local statics, and ShowSkinMessage
 * consumes them before opening a real box.
 */
#include "skin/widgets/PopupAnswer.h"

#include <QList>
#include <QMessageBox>

namespace {

QList<int>& Answers() {
  static QList<int> answers;
  return answers;
}

QString& LastQuestion() {
  static QString question;
  return question;
}

}  // namespace

void SetNextPopupAnswer(int answer) { Answers().append(answer); }

void ClearPopupAnswers() { Answers().clear(); }

std::optional<int> TakeNextPopupAnswer(const QString& question) {
  if (Answers().isEmpty()) {
    return std::nullopt;
  }
  // Only a question that takes an answer is recorded.
  LastQuestion() = question;
  return Answers().takeFirst();
}

QString LastAnsweredQuestion() { return LastQuestion(); }

int ShowSkinMessage(QWidget* parent, const QString& text) {
  if (TakeNextPopupAnswer(text)) {
    // Any queued answer yields 1, as the only button is OK.
    return 1;
  }
  QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
  box.exec();
  return 1;
}
