#include "CasePainting.h"

#include "TintedIcon.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t'; // a no-break space holds its words together
}

} // namespace

namespace CasePainting {

QFont font(Style style, QFont::Weight weight)
{
    QFont f = TextStyles::font(style, QApplication::font());
    if (style != Style::headline || weight != QFont::Normal)
        f.setWeight(weight);
    return f;
}

Wrapped wrap(const QString &text, const TextFace &face, qreal width, int maxLines)
{
    Wrapped out;
    const qreal blank = face.advance(u" ");
    const qsizetype n = text.size();
    // A blank takes the font of the letter before it: after a word set in a fallback font (Armenian, say) it
    // is wider than the face's own blank.
    const auto blankAfter = [&](qsizetype last) {
        if (last < 0 || isBlank(text.at(last)) || text.at(last) == u'\n')
            return blank;
        const qsizetype from = text.at(last).isLowSurrogate() && last > 0 ? last - 1 : last;
        const QStringView letter = QStringView(text).mid(from, last + 1 - from);
        return face.advance(QStringView(text).mid(from, letter.size() + 1)) - face.advance(letter);
    };
    qsizetype i = 0;
    while (maxLines <= 0 || out.lines.size() < maxLines) {
        const qsizetype start = i;
        qsizetype end = i;
        qreal x = 0;
        bool lineBreak = false;
        while (i < n) {
            if (text.at(i) == u'\n') {
                lineBreak = true;
                ++i;
                break;
            }
            qsizetype wordStart = i;
            while (wordStart < n && isBlank(text.at(wordStart)))
                ++wordStart;
            qsizetype wordEnd = wordStart;
            while (wordEnd < n && !isBlank(text.at(wordEnd)) && text.at(wordEnd) != u'\n')
                ++wordEnd;
            const qreal blanks = wordStart > i ? qreal(wordStart - i) * blankAfter(i - 1) : 0;
            const qreal word = face.advance(QStringView(text).mid(wordStart, wordEnd - wordStart));
            if (x + blanks + word <= width) {
                x += blanks + word;
                end = i = wordEnd;
                continue;
            }
            if (end > start) {
                i = wordStart; // the word starts the next line; the blanks before it are dropped
                break;
            }
            // A word wider than the whole line stands alone on it, to be drawn cut short with an ellipsis:
            // a word broken in two reads as two words.
            out.elided.append(out.lines.size());
            end = i = wordEnd;
            break;
        }
        out.lines.append({start, end - start});
        if (i >= n && !lineBreak)
            break;
        // Blanks that open the next line of a paragraph are dropped as they would be at a wrap.
        if (!lineBreak)
            while (i < n && isBlank(text.at(i)))
                ++i;
        if (i >= n && !lineBreak)
            break;
    }
    for (qsizetype k = i; k < n && !out.truncated; ++k)
        out.truncated = !isBlank(text.at(k));
    return out;
}

qreal textHeight(const QString &text, const TextFace &face, qreal width, int maxLines)
{
    if (text.isEmpty())
        return 0;
    return qreal(wrap(text, face, width, maxLines).lines.size()) * face.height();
}

qreal drawText(QPainter &p, const QPointF &topLeft, qreal width, const QString &text, const TextFace &face,
               const QColor &color, int maxLines, qsizetype prefix, const QColor &prefixColor,
               Reading reading)
{
    if (text.isEmpty())
        return 0;
    const Wrapped wrapped = wrap(text, face, width, maxLines);
    const QFontMetricsF &metrics = face.metrics();
    const bool rightToLeft = p.layoutDirection() == Qt::RightToLeft;
    p.save();
    p.setFont(face.font());
    // A line of case data reads in the direction of its own text: a Russian name stays whole in an Arabic
    // interface.
    if (reading == Reading::byContent)
        p.setLayoutDirection(Qt::LayoutDirectionAuto);
    qreal y = topLeft.y();
    for (qsizetype l = 0; l < wrapped.lines.size(); ++l) {
        auto [start, length] = wrapped.lines.at(l);
        QString line = text.mid(start, length);
        if (wrapped.truncated && l == wrapped.lines.size() - 1) {
            QString rest = text.mid(start);
            rest.replace(u'\n', u' ');
            line = metrics.elidedText(rest, Qt::ElideRight, width);
            length = line.size();
        } else if (wrapped.elided.contains(l)) {
            line = metrics.elidedText(line, Qt::ElideRight, width);
            length = line.size();
        }
        const qreal baseline = y + metrics.ascent();
        // The part of the line that belongs to the coloured prefix comes first in reading order.
        const qsizetype inPrefix = std::clamp<qsizetype>(prefix - start, 0, length);
        const QString head = line.left(inPrefix), tail = line.mid(inPrefix);
        const qreal headWidth = head.isEmpty() ? 0 : metrics.horizontalAdvance(head);
        qreal headX = topLeft.x(), tailX = topLeft.x() + headWidth;
        if (rightToLeft) {
            headX = topLeft.x() + width - headWidth;
            tailX = headX - metrics.horizontalAdvance(tail);
        }
        if (!head.isEmpty()) {
            p.setPen(prefixColor);
            p.drawText(QPointF(headX, baseline), head);
        }
        p.setPen(color);
        p.drawText(QPointF(tailX, baseline), tail);
        y += metrics.height();
    }
    p.restore();
    return y - topLeft.y();
}

QRectF mirrored(const QRectF &r, const QRectF &within, bool rightToLeft)
{
    if (!rightToLeft)
        return r;
    return {within.left() + within.right() - r.right(), r.top(), r.width(), r.height()};
}

void drawIcon(QPainter &p, const QRectF &rect, const QString &symbol, const QColor &color)
{
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize size = rect.size().toSize();
    const QString key = symbol + u'|' + color.name(QColor::HexArgb) + u'|' + QString::number(size.width()) +
                        u'x' + QString::number(size.height()) + u'@' + QString::number(ratio);
    // Rows repaint often with the same few icons.
    static QHash<QString, QPixmap> cache;
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        if (cache.size() > 256)
            cache.clear();
        it = cache.insert(key, TintedIcon::pixmap(symbol, color, size, ratio));
    }
    if (it->isNull())
        return;
    const QSizeF drawn = it->deviceIndependentSize();
    p.drawPixmap(QRectF(rect.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), *it,
                 QRectF(it->rect()));
}

QSizeF capsuleSize(const QString &text, const QFont &font, qreal padX, qreal padY)
{
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text) + 2 * padX, metrics.height() + 2 * padY};
}

void drawCapsule(QPainter &p, const QPointF &topLeft, const QString &text, const QFont &font,
                 const QColor &color, const QColor &fill, qreal padX, qreal padY)
{
    const QRectF rect(topLeft, capsuleSize(text, font, padX, padY));
    QColor back = fill;
    if (!back.isValid()) {
        back = color;
        back.setAlphaF(0.14f * color.alphaF());
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    p.fillPath(path, back);
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, text);
    p.restore();
}

} // namespace CasePainting
