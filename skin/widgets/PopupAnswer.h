#pragma once

#include <QString>

#include <optional>

class QWidget;

// The answers of message popups, settable ahead for tests: a popup that finds an
// answer waiting takes it instead of running its modal loop, so a test never has to
// find and click a modal window. Answers are taken in the order they were set.
// UI thread only.

// Queues ANSWER for the next popup (1 = OK, 2 = Cancel/Close).
void SetNextPopupAnswer(int answer);
// Removes every queued answer.
void ClearPopupAnswers();
// Takes the next queued answer, if any; QUESTION is kept as the last question
// answered this way.
std::optional<int> TakeNextPopupAnswer(const QString& question);
// The text of the last popup that took a queued answer.
QString LastAnsweredQuestion();

// The platform's plain message box with TEXT and an OK button; answered from the
// queue when an answer is waiting. Returns 1.
int ShowSkinMessage(QWidget* parent, const QString& text);
