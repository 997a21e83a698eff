#include "CasePainting.h"

#include "Icons.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QTextOption wrapping()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Line breaks in a field start a new line of the layout.
QString lineBroken(const QString &text)
{
    QString out = text;
    out.replace(u'\n', QChar::LineSeparator);
    return out;
}

} // namespace

namespace CasePainting {

QFont font(Style style, QFont::Weight weight)
{
    // Ratios of the body size the views were drawn for (13).
    qreal scale = 1.0;
    switch (style) {
    case Style::title2:
        scale = 17.0 / 13;
        break;
    case Style::headline:
        if (weight == QFont::Normal)
            weight = QFont::DemiBold;
        break;
    case Style::body:
        break;
    case Style::callout:
        scale = 12.0 / 13;
        break;
    case Style::caption:
    case Style::caption2:
        scale = 10.0 / 13;
        break;
    }
    QFont f = QApplication::font();
    if (f.pointSizeF() > 0)
        f.setPointSizeF(qMax(7.0, f.pointSizeF() * scale));
    else if (f.pixelSize() > 0)
        f.setPixelSize(qMax(9, qRound(f.pixelSize() * scale)));
    f.setWeight(weight);
    return f;
}

qreal textHeight(const QString &text, const QFont &font, qreal width, int maxLines)
{
    if (text.isEmpty())
        return 0;
    const QFontMetricsF metrics(font);
    // Most fields fit on one line; measuring the advance is far cheaper than a layout.
    if (!text.contains(u'\n') && metrics.horizontalAdvance(text) <= width)
        return metrics.height();
    QTextLayout layout(lineBroken(text), font);
    layout.setTextOption(wrapping());
    layout.beginLayout();
    qreal height = 0;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
        if (maxLines > 0 && ++lines >= maxLines)
            break;
    }
    layout.endLayout();
    return height;
}

qreal drawText(QPainter &p, const QPointF &topLeft, qreal width, const QString &text, const QFont &font,
               const QColor &color, int maxLines, const QList<QTextLayout::FormatRange> &formats)
{
    if (text.isEmpty())
        return 0;
    QString shown = lineBroken(text);
    auto layOut = [&](QTextLayout &layout) {
        layout.setTextOption(wrapping());
        layout.setFormats(formats);
        layout.beginLayout();
        qreal y = 0;
        int lines = 0;
        int end = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            end = line.textStart() + line.textLength();
            if (maxLines > 0 && ++lines >= maxLines)
                break;
        }
        layout.endLayout();
        return std::pair<qreal, int>{y, end};
    };
    QTextLayout layout(shown, font);
    auto [height, end] = layOut(layout);
    if (end < shown.size()) {
        // More text than lines: the last line ends in an ellipsis.
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        QString rest = shown.mid(last.textStart());
        rest.replace(QChar::LineSeparator, u' ');
        const QString elided = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
        shown = shown.left(last.textStart()) + elided;
        QTextLayout cut(shown, font);
        height = layOut(cut).first;
        p.save();
        p.setPen(color);
        cut.draw(&p, topLeft);
        p.restore();
        return height;
    }
    p.save();
    p.setPen(color);
    layout.draw(&p, topLeft);
    p.restore();
    return height;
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
        const QIcon icon = Icons::icon(symbol);
        QPixmap tinted;
        if (!icon.isNull()) {
            const QPixmap pix = icon.pixmap(size, ratio);
            tinted = QPixmap(pix.size());
            tinted.setDevicePixelRatio(pix.devicePixelRatio());
            tinted.fill(Qt::transparent);
            QPainter tp(&tinted);
            tp.drawPixmap(0, 0, pix);
            tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tp.fillRect(tinted.rect(), color);
        }
        if (cache.size() > 256)
            cache.clear();
        it = cache.insert(key, tinted);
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
