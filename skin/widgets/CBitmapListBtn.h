#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <functional>

#include "skin/widgets/CBitmapBtn.h"

// The image button as one row of a list: the slots of the list popup and the device
// tiles of the device panel. Besides the image button's looks it draws an optional
// icon, a caption with its own character width or in its own rectangle, and in rich
// mode the owner record's picture shrunk into the tile with a second text and a state
// marker. The mouse wheel over it scrolls its list (scrollRequested) and a press on
// the marker or the second text reports like a right click.
class CBitmapListBtn : public CBitmapBtn {
  Q_OBJECT

 public:
  // What a tile shows of its owner record.
  struct TileRecord {
    QImage picture;
    bool active = false;
    bool flagged = false;
  };
  // Reads the owner record behind the user data (the device panel's records).
  using TileReader = std::function<TileRecord(void* userData)>;

  explicit CBitmapListBtn(QWidget* parent = nullptr);

  using CBitmapBtn::SetCaption;
  // The list variant: repaints when the text, the indent or the number changed.
  void SetCaption(const QString& text, int indent, int number);
  int Number() const { return m_nNumber; }

  // A bitmap resource of the program (ListIconPicture) drawn at X, Y in the row;
  // 0 = no icon.
  void SetIcon(int resourceId, int x, int y);
  int IconId() const { return m_nIcon; }
  QPoint IconPos() const { return {m_nIconX, m_nIconY}; }

  void SetCustomCaptionRect(const QRect& rect);
  void SetSecondText(const QString& text, const QRect& rect, int fontHeight);
  // Cuts the three marker pictures (for an active and flagged, an active and an
  // inactive record) at CUT from the given pictures; drawn at POSITION's x.
  void SetMarker(const QImage& normal, const QImage& active, const QImage& inactive, const QRect& cut,
                 QPoint position);
  void SetUserData(void* userData) { m_pUserData = userData; }
  void* UserData() const { return m_pUserData; }
  void SetTileReader(TileReader reader) { m_tileReader = std::move(reader); }

  // The drawing table of list rows (it differs from the plain button's in the
  // colours of checked and pressed rows).
  static Look ChooseListLook(const State& state);

  // Plain settable fields.
  int m_nRichMode = 0;
  bool m_bDrawPicture = true;
  int m_nCharWidth = 0;  // 0: the font's own width

 signals:
  void doubleClicked();
  // A scroll request for the list (the platform's packing, line up or line down).
  void scrollRequested(quint32 wParam);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void DrawRow(QPainter& painter, const QColor& colour);
  void DrawTile(QPainter& painter, const QColor& colour);
  // The second text and marker area that a press reports like a right click.
  QRect MarkerHitRect() const;

  int m_nNumber = -1;
  int m_nIcon = 0;
  int m_nIconX = 0;
  int m_nIconY = 0;
  bool m_bCustomRect = false;
  QRect m_rcCaption;
  QString m_strSecondText;
  QRect m_rcSecondText;
  int m_nSecondFontHeight = 14;
  std::array<QImage, 3> m_markers;
  QPoint m_ptMarker;
  void* m_pUserData = nullptr;
  TileReader m_tileReader;
};
