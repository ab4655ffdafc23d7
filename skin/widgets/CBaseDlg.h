#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>

#include "skin/widgets/StatePictures.h"

class ModalDimmer;
class QPainter;

// The base of every skinned window: a frameless dialog whose background, state
// pictures and shape come from its section of the skins document. It paints without
// clearing first, can be dragged by its background, and ignores Escape, Enter and
// F1. Derived windows set their skin key and folder in their constructor and create
// their controls in LoadSkin.
class CBaseDlg : public QDialog {
  Q_OBJECT

 public:
  // The template id of a window of its own; any other id marks a panel inside
  // another window (CreateChild), which moves its parent when dragged.
  static constexpr int kOwnTemplateId = 132;

  explicit CBaseDlg(QWidget* parent = nullptr);
  ~CBaseDlg() override;

  // Creates the window as a panel inside PARENT with TEMPLATEID, initialises and
  // shows it at PARENT's (0, 0).
  virtual bool CreateChild(QWidget* parent, int templateId);
  // Reads the window's pictures: shape, background (and size), state pictures.
  // Derived windows call the base first, then create their controls.
  virtual void LoadSkin();
  // The part of the over, down and disable pictures that LoadSkin decodes: from the
  // top-left corner to the far corner of the buttons and sliders of the window's section
  // in the buttons document (ControlArea), moved by the pictures' offset; empty when the
  // section has none. A window that cuts more from them (a list) adds its rectangles.
  virtual QRect StatePictureArea() const;
  // Frees the over, down and disable pictures once the controls have cut theirs.
  virtual void ReleaseStatePictures();
  // Draws the window's own content over the background.
  virtual void PaintOverlay(QPainter& painter);

  // Runs the initialisation once (pictures, shape, size, controls). Showing the
  // window runs it too; tests call it to render a window that is not shown.
  void InitDialog();
  bool IsInitialised() const { return m_bInitialised; }

  const QString& SkinKey() const { return m_strSkinKey; }
  const QString& SkinFolder() const { return m_strSkinFolder; }
  int TemplateId() const { return m_nTemplateId; }
  const StatePictures& Pictures() const { return m_statePictures; }
  const QImage& NormalPicture() const { return m_normal; }

  // A modal run dims the window the dialog belongs to until the dialog hides.
  void setVisible(bool visible) override;

 protected:
  // The initialisation: LoadSkin, then ReleaseStatePictures. Derived windows that
  // override it call the base first.
  virtual void OnInitDialog();

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  QString m_strSkinKey;
  QString m_strSkinFolder;
  QImage m_normal;
  QImage m_over;
  QImage m_down;
  QImage m_disable;
  StatePictures m_statePictures;
  int m_nTemplateId = kOwnTemplateId;

 private:
  // The window that a drag of the background moves.
  QWidget* DragTarget();
  bool LoadPicture(QStringView key, QImage& picture, QSize* size = nullptr, qreal devicePixelRatio = 1.0);
  void ApplyMask();

  QPointer<ModalDimmer> m_pDimmer;
  bool m_bInitialised = false;
  bool m_bManualDrag = false;
  QPoint m_ptDragOffset;
};
