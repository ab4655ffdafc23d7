#include "uninstall/CQX5_UninstallDlg.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "common/IniFile.h"
#include "common/SetupLog.h"
#include "skin/widgets/KeyboardFocus.h"

namespace {

// The skin's accent red (0x00BBGGRR): pure red fails contrast on the light buttons.
constexpr quint32 kRed = 0x1E14C8;
constexpr quint32 kWhite = 0xFFFFFF;
const QColor kTitleColour(255, 255, 255);
const QColor kMainColour(86, 86, 86);
// For a list without text "4" (one older than this program): the closing page must not
// claim a removal that did not happen.
constexpr char kIncompleteFallback[] = "Tarvik Wenlo could not be removed completely.";

// The page pictures have no dense twins. On a dense screen they are enlarged here, once,
// so that the texts painted on them are drawn at the screen's pixels and stay sharp.
QImage LoadPicture(int id, qreal density) {
  QImage picture =
      QImage(QStringLiteral(":/uninstall/Uninstall%1.bmp").arg(id)).convertToFormat(QImage::Format_RGB32);
  if (picture.isNull() || density <= 1.0) {
    return picture;
  }
  QImage dense = picture.scaled((QSizeF(picture.size()) * density).toSize(), Qt::IgnoreAspectRatio,
                                Qt::SmoothTransformation);
  dense.setDevicePixelRatio(density);
  return dense;
}

// RECT in window coordinates of PICTURE, which may be dense.
QImage Cut(const QImage& picture, const QRect& rect) {
  if (picture.isNull() || rect.isEmpty()) {
    return QImage();
  }
  const qreal density = picture.devicePixelRatio();
  const QRectF pixels(QPointF(rect.topLeft()) * density, QSizeF(rect.size()) * density);
  QImage part = picture.copy(pixels.toAlignedRect());
  part.setDevicePixelRatio(density);
  return part;
}

}  // namespace

CQX5_UninstallDlg::CQX5_UninstallDlg(const QString& listPath, bool debug, RemoveProduct remove,
                                     QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      m_strListPath(listPath),
      m_bDebug(debug),
      m_remove(std::move(remove)),
      m_btnClose(this),
      m_btnYes(this),
      m_btnNo(this) {
  if (m_bDebug) {
    WriteSetupLog(QStringLiteral("Uninstall Init"));
  }
  setWindowTitle(QStringLiteral("uninsTarvik Wenlo"));
  setWindowIcon(QIcon(QStringLiteral(":/uninstall/Icon.png")));
  m_fonts.Add(QStringLiteral(":/uninstall/HeroicCondensed-Medium.otf"), this);
  m_fonts.Add(QStringLiteral(":/uninstall/NotoSans-Regular_3.ttf"), this);
  BuildPages();
  connect(&m_btnClose, &QAbstractButton::clicked, this, &QWidget::close);
  connect(&m_btnNo, &QAbstractButton::clicked, this, &QWidget::close);
  connect(&m_btnYes, &QAbstractButton::clicked, this, &CQX5_UninstallDlg::OnYes);
}

CQX5_UninstallDlg::~CQX5_UninstallDlg() { m_fonts.RemoveAll(); }

void CQX5_UninstallDlg::BuildPages() {
  const qreal density = devicePixelRatio();
  m_confirmPage = LoadPicture(133, density);
  const QImage over = LoadPicture(132, density);
  m_closingPage = LoadPicture(131, density);
  // Picture 130 is never shown, so it is not carried.
  move(0, 0);
  setFixedSize(m_confirmPage.isNull() ? QSize(1, 1) : m_confirmPage.deviceIndependentSize().toSize());

  const CIniFile list(m_strListPath);
  auto text = [&](const QString& key) { return ExpandLineBreaks(list.ReadString("STRING", key, QString())); };
  auto place = [&](const QString& key) {
    return ButtonPos::Parse(list.ReadString("BUTTONPOS", key, QString()));
  };
  const QString title = text("2");
  // Screen readers hear the page's title and its text, which are only painted.
  setAccessibleName(title);
  setAccessibleDescription(text("1"));
  DrawPlaceText(m_confirmPage, place("TITLE"), title, kTitleColour);
  m_textPlace = place("MAIN").rect;
  DrawPlaceText(m_confirmPage, place("MAIN"), text("1"), kMainColour);
  m_incompletePage = m_closingPage;
  DrawPlaceText(m_closingPage, place("TITLE"), title, kTitleColour);
  DrawPlaceText(m_closingPage, place("MAIN"), text("3"), kMainColour);
  const QString incomplete = text("4");
  m_strDoneText = text("3");
  m_strIncompleteText = incomplete.isEmpty() ? QString::fromLatin1(kIncompleteFallback) : incomplete;
  DrawPlaceText(m_incompletePage, place("TITLE"), title, kTitleColour);
  DrawPlaceText(m_incompletePage, place("MAIN"),
                incomplete.isEmpty() ? QString::fromLatin1(kIncompleteFallback) : incomplete, kMainColour);

  SetUpButton(m_btnClose, place("CLOSE"), QString(), over);
  m_btnClose.SetSkinKey(QStringLiteral("CLOSE"));
  m_btnClose.setAccessibleName(text("CLOSE"));
  SetUpButton(m_btnYes, place("YES"), text("YES"), over);
  m_noPlace = place("NO");
  SetUpButton(m_btnNo, m_noPlace, text("NO"), over);
  m_strOkCaption = text("OK");
  // Tab walks the buttons as they stand on the page.
  SortTabOrder(this);
}

void CQX5_UninstallDlg::SetUpButton(CBitmapBtn& button, const ButtonPos& place, const QString& caption,
                                    const QImage& over) {
  button.setGeometry(place.rect);
  const QImage normal = Cut(m_confirmPage, place.rect);
  const QImage hover = Cut(over, place.rect);
  button.SetPictures(normal, hover, hover, normal);
  button.m_bMiddleNotify = false;
  button.m_bCheckedOverColour = false;
  button.m_crNormal = kRed;
  button.m_crOver = kWhite;
  button.m_crDown = kWhite;
  if (!caption.isEmpty()) {
    button.SetFontFace(place.face);
    if (place.fontHeight > 0) {
      button.m_nFontHeight = place.fontHeight;
    }
    button.SetCaption(caption);
  }
  button.setVisible(!place.rect.isEmpty());
}

void CQX5_UninstallDlg::DrawPlaceText(QImage& image, const ButtonPos& place, const QString& text,
                                      const QColor& colour) {
  if (image.isNull() || text.isEmpty() || place.rect.isEmpty()) {
    return;
  }
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  if (place.fontHeight > 0 && !place.face.isEmpty()) {
    QFont font(place.face);
    font.setPixelSize(place.fontHeight);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    painter.setFont(font);
  }
  painter.setPen(colour);
  const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;
  const QFontMetrics metrics(painter.font());
  const QRect needed = metrics.boundingRect(place.rect, flags, text);
  if (needed.height() <= place.rect.height() && needed.width() <= place.rect.width()) {
    painter.drawText(place.rect, flags, text);
    return;
  }
  // Too long: keep the lines that fit and end the last one with an ellipsis.
  const int lineCount = std::max(1, place.rect.height() / std::max(1, metrics.lineSpacing()));
  QStringList lines;
  QString rest = text;
  while (!rest.isEmpty() && lines.size() < lineCount) {
    int cut = rest.size();
    while (cut > 1 && metrics.horizontalAdvance(rest.left(cut)) > place.rect.width()) {
      const qsizetype space = rest.lastIndexOf(u' ', cut - 1);
      cut = space > 0 ? static_cast<int>(space) : cut - 1;
    }
    const qsizetype newline = rest.indexOf(u'\n');
    if (newline >= 0 && newline < cut) {
      cut = static_cast<int>(newline);
    }
    lines.append(rest.left(cut));
    rest = rest.mid(cut).trimmed();
  }
  if (!rest.isEmpty() && !lines.isEmpty()) {
    lines.last() = metrics.elidedText(lines.last() + u' ' + rest, Qt::ElideRight, place.rect.width());
  }
  painter.drawText(place.rect, Qt::AlignHCenter | Qt::AlignVCenter, lines.join(u'\n'));
}

void CQX5_UninstallDlg::OnYes() {
  if (m_bRemoved || m_bRemoving) {
    return;
  }
  if (m_bDebug) {
    WriteSetupLog(QStringLiteral("Uninstall Start"));
  }
  // The removal handles events while it waits for the product's windows to close: the
  // window must not react meanwhile, neither to a second Yes nor to close or No.
  m_bRemoving = true;
  for (CBitmapBtn* button : {&m_btnClose, &m_btnYes, &m_btnNo}) {
    button->setEnabled(false);
  }
  m_bComplete = m_remove ? m_remove() : false;
  m_bRemoving = false;
  m_btnClose.setEnabled(true);
  m_btnNo.setEnabled(true);
  if (m_bDebug) {
    if (!m_bComplete) {
      WriteSetupLog(QStringLiteral("Uninstall Incomplete"));
    }
    WriteSetupLog(QStringLiteral("Uninstall Finish"));
  }
  m_bRemoved = true;
  m_btnYes.hide();
  // The No button becomes the page's only button, OK, centred under the text. It
  // keeps its size and its looks cut from the confirmation page, so its frame shows
  // on the closing page too.
  m_btnNo.setGeometry(ClosingButtonRect(m_textPlace, m_noPlace.rect, width()));
  m_btnNo.SetCaption(m_strOkCaption);
  setAccessibleDescription(m_bComplete ? m_strDoneText : m_strIncompleteText);
  update();
}

void CQX5_UninstallDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, CurrentPage());
}

void CQX5_UninstallDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_bDragging = true;
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
  }
  QDialog::mousePressEvent(event);
}

void CQX5_UninstallDlg::mouseMoveEvent(QMouseEvent* event) {
  if (m_bDragging && (event->buttons() & Qt::LeftButton)) {
    move(event->globalPosition().toPoint() - m_dragOffset);
  }
  QDialog::mouseMoveEvent(event);
}

void CQX5_UninstallDlg::mouseReleaseEvent(QMouseEvent* event) {
  m_bDragging = false;
  QDialog::mouseReleaseEvent(event);
}

void CQX5_UninstallDlg::done(int result) {
  if (m_bRemoving) {
    return;
  }
  QDialog::done(result);
}

void CQX5_UninstallDlg::closeEvent(QCloseEvent* event) {
  if (m_bRemoving) {
    event->ignore();
    return;
  }
  m_fonts.RemoveAll();
  QDialog::closeEvent(event);
}
