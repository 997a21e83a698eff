#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "TextFace.h"
#include "TextStyles.h"

class QPainter;

// What the painted parts of the hearings page share: the text styles, text wrapped to a number of lines,
// tinted icons and capsules.
namespace CasePainting {

using Style = TextStyles::Style;
// The style's size relative to the application font (the body size), so the user's font size scales the page;
// a headline asked for in the usual weight keeps its own.
QFont font(Style style, QFont::Weight weight = QFont::Normal);

// Text wrapped at blanks into at most `maxLines` lines (0: no limit). A word is never broken: one wider than
// the line has a line of its own and is cut short with an ellipsis. Rows measure and paint with the same
// breaks, and the widths of words are remembered per font, so measuring thousands of rows stays cheap.
struct Wrapped
{
    QList<std::pair<qsizetype, qsizetype>> lines; // start and length in the text
    bool truncated = false;                       // text was left over: the last line ends in an ellipsis
    QList<qsizetype> elided;                      // the lines holding one word wider than the line
    // Some of the text is not shown in full.
    bool isCut() const { return truncated || !elided.isEmpty(); }
};
Wrapped wrap(const QString &text, const TextFace &face, qreal width, int maxLines);

// The height of `text` wrapped at `width` into at most `maxLines` lines.
qreal textHeight(const QString &text, const TextFace &face, qreal width, int maxLines);
// How a line's text is ordered: by its own first letters (case data, in any script) or by the layout
// (the interface's own texts).
enum class Reading
{
    byContent,
    byLayout
};
// Draws `text` wrapped at `width` from `topLeft` (lines flush right when the painter lays out right to left);
// its first `prefix` characters in `prefixColor`. Returns the height used.
qreal drawText(QPainter &p, const QPointF &topLeft, qreal width, const QString &text, const TextFace &face,
               const QColor &color, int maxLines, qsizetype prefix = 0, const QColor &prefixColor = QColor(),
               Reading reading = Reading::byContent);

// `r` as it lies within `within` when the layout runs from right to left.
QRectF mirrored(const QRectF &r, const QRectF &within, bool rightToLeft);

// The icon of a symbol in one colour, fitted into `rect`; nothing when the symbol has no picture.
void drawIcon(QPainter &p, const QRectF &rect, const QString &symbol, const QColor &color);

// A capsule label: `text` in `font` and `color` on `color` at 0.14 (or on `fill` when given).
QSizeF capsuleSize(const QString &text, const QFont &font, qreal padX = 6, qreal padY = 2);
void drawCapsule(QPainter &p, const QPointF &topLeft, const QString &text, const QFont &font,
                 const QColor &color, const QColor &fill = QColor(), qreal padX = 6, qreal padY = 2);

} // namespace CasePainting
