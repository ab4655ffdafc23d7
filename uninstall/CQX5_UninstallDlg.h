#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QString>

#include <functional>

#include "skin/widgets/CBitmapBtn.h"
#include "uninstall/ButtonPos.h"
#include "uninstall/ResourceFonts.h"

// The uninstaller's one window: a confirmation page with close, Yes and No buttons,
// and after Yes has run the removal a closing page whose No button reads "OK". The
// closing page says that the product was removed (text "3") or, when the removal did
// not run or left something behind, that it could not be removed completely (text
// "4"). Its pictures, icon and fonts are compiled into the program; its texts and
// places come from the list file beside the program.
class CQX5_UninstallDlg : public QDialog {
  Q_OBJECT

 public:
  // The removal that Yes runs: true when the product was removed completely.
  using RemoveProduct = std::function<bool()>;

  // LISTPATH is the uninstall list; DEBUG switches the trace on.
  CQX5_UninstallDlg(const QString& listPath, bool debug, RemoveProduct remove, QWidget* parent = nullptr);
  ~CQX5_UninstallDlg() override;

  // The removal has run and the closing page shows.
  bool IsRemoved() const { return m_bRemoved; }
  // The removal ran and removed the product completely.
  bool IsComplete() const { return m_bComplete; }
  // The page the window shows now.
  const QImage& CurrentPage() const {
    return !m_bRemoved ? m_confirmPage : m_bComplete ? m_closingPage : m_incompletePage;
  }
  CBitmapBtn& CloseButton() { return m_btnClose; }
  CBitmapBtn& YesButton() { return m_btnYes; }
  CBitmapBtn& NoButton() { return m_btnNo; }
  CResourceFonts& Fonts() { return m_fonts; }

  // Draws TEXT into RECT of IMAGE: centred, broken at words, cut with an ellipsis
  // when it does not fit; with the place's font, or the painter's when none is named.
  static void DrawPlaceText(QImage& image, const ButtonPos& place, const QString& text, const QColor& colour);

  // Every way to end the window (Escape, Return, close, a button, accept or reject)
  // comes here; while the removal runs, none of them does anything.
  void done(int result) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildPages();
  void SetUpButton(CBitmapBtn& button, const ButtonPos& place, const QString& caption, const QImage& over);
  void OnYes();

  QString m_strListPath;
  bool m_bDebug = false;
  RemoveProduct m_remove;
  bool m_bRemoved = false;
  bool m_bComplete = false;
  bool m_bRemoving = false;  // while the removal runs
  QImage m_confirmPage;      // picture 133 with its texts
  QImage m_closingPage;      // picture 131 with its texts
  QImage m_incompletePage;   // picture 131 with the text for a removal that is not complete
  QString m_strOkCaption;
  // What the closing page says, for screen readers.
  QString m_strDoneText;
  QString m_strIncompleteText;
  ButtonPos m_noPlace;
  QRect m_textPlace;  // the page text's place, which the OK button is centred under
  CResourceFonts m_fonts;
  CBitmapBtn m_btnClose;
  CBitmapBtn m_btnYes;
  CBitmapBtn m_btnNo;
  bool m_bDragging = false;
  QPoint m_dragOffset;
};
