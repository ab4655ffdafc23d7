/*
 * Draws skin texts. DrawSkinTextAt looks up the entry's rectangle in the current skin set's
 * buttons document and turns the literal escape \r\n into a line break. Between painter save and
 * restore it applies the entry's font and colour attributes, cuts lines with an ellipsis when
 * asked, and draws with alignment translated by QtFlags. DrawSkinText feeds it the strings
 * document's text for the same section and key. MenuItemCaption maps a command id to a FUNC_LIST
 * key of the strings document.
 */
#include "skin/widgets/SkinText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include "skin/SkinKeys.h"
#include "skin/SkinLookup.h"
#include "skin/SkinRect.h"
#include "skin/SkinSet.h"
#include "skin/widgets/SkinColor.h"

namespace {

// Horizontal centre wins over right, and without the single-line flag the text is always
// top-aligned. Example: kPopupTextFormat (0x8025) gives AlignHCenter | AlignVCenter |
// TextSingleLine; the ellipsis bit has no Qt counterpart and is handled by Elided.
int QtFlags(int flags) {
  int qt = Qt::AlignLeft;
  if (flags & kTextCentre) {
    qt = Qt::AlignHCenter;
  } else if (flags & kTextRight) {
    qt = Qt::AlignRight;
  }
  if (flags & kTextSingleLine) {
    // Only a single line is placed vertically by the platform's text drawing.
    qt |= Qt::TextSingleLine;
    if (flags & kTextVCentre) {
      qt |= Qt::AlignVCenter;
    } else if (flags & kTextBottom) {
      qt |= Qt::AlignBottom;
    } else {
      qt |= Qt::AlignTop;
    }
  } else {
    qt |= Qt::AlignTop;
  }
  if (flags & kTextWordBreak) {
    qt |= Qt::TextWordWrap;
  }
  return qt;
}

// With one line, line breaks become spaces so the whole text is cut to WIDTH once. Otherwise each
// piece between \n characters is cut to WIDTH on its own and the pieces are joined again.
QString Elided(const QString& text, const QFontMetrics& metrics, int width, bool singleLine) {
  if (singleLine) {
    QString line = text;
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return metrics.elidedText(line, Qt::ElideRight, width);
  }
  QStringList lines = text.split(u'\n');
  for (QString& line : lines) {
    line = metrics.elidedText(line, Qt::ElideRight, width);
  }
  return lines.join(u'\n');
}

}  // namespace

void DrawSkinTextAt(QStringView section, QStringView key, QPainter& painter, const QString& text, int flags) {
  XmlTree& buttons = CurrentSkinSet().Buttons();
  const QString entry = SkinText(buttons, section, key);
  if (entry.isEmpty()) {
    return;
  }
  const QRect rect = ToQRect(ParseSkinRect(entry));
  QString shown = text;
  // The escape must become a real break before \r is removed. Removing \r then leaves \n as the
  // only separator, whether the break came from the escape or was already in the text.
  shown.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
  shown.remove(u'\r');

  // Save and restore keep the font and pen changes below from reaching the caller's painter.
  painter.save();
  const QString face = SkinAttribute(buttons, section, key, skinkey::kAttrFont);
  const QString size = SkinAttribute(buttons, section, key, skinkey::kAttrSize);
  if (!face.isEmpty() && !size.isEmpty()) {
    const QString weight = SkinAttribute(buttons, section, key, skinkey::kAttrWeight);
    QFont font(face);
    font.setStyleHint(QFont::SansSerif);
    // The pixel size is at least 1, so a SIZE of 0 or non-numeric text still gives a usable font.
    // The weight is clamped to Qt's range of 1 to 1000.
    font.setPixelSize(qMax(1, size.toInt()));
    font.setWeight(QFont::Weight(qBound(1, weight.isEmpty() ? 400 : weight.toInt(), 1000)));
    painter.setFont(font);
  }
  const QString colour = SkinAttribute(buttons, section, key, skinkey::kAttrColor);
  if (!colour.isEmpty()) {
    // COLOR is read as a decimal number; toUInt gives 0 for text that is not one.
    painter.setPen(ColorFromSkin(colour.toUInt()));
  }
  if (flags & kTextEndEllipsis) {
    shown = Elided(shown, QFontMetrics(painter.font()), rect.width(), flags & kTextSingleLine);
  }
  painter.drawText(rect, QtFlags(flags), shown);
  painter.restore();
}

void DrawSkinText(QStringView section, QStringView key, QPainter& painter, int flags) {
  DrawSkinTextAt(section, key, painter, SkinText(CurrentSkinSet().Strings(), section, key), flags);
}

QString MenuItemCaption(int commandId) {
  static constexpr QStringView kKeys[] = {skinkey::kSwVersion, skinkey::kUpdate,   skinkey::kRegister,
                                          skinkey::kVisit,     skinkey::kLanguage, skinkey::kQuit};
  // Ids 4096 to 4101 index kKeys in order, e.g. 4100 gives kLanguage. Ids below or above that give
  // an empty caption.
  const int index = commandId - 4096;
  if (index < 0 || index >= int(std::size(kKeys))) {
    return {};
  }
  return SkinText(CurrentSkinSet().Strings(), skinkey::kSectionFuncList, kKeys[index]);
}
