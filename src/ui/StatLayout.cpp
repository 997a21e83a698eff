#include "StatLayout.h"

#include <QTextBoundaryFinder>

namespace {
// Below these widths the designed badge and margins leave the label too little room: first the badge
// shrinks, then it goes.
constexpr qreal compactBelow = 200;
constexpr qreal bareBelow = 170;
} // namespace

StatLayout StatLayout::of(const QRectF &panel, qreal badgeSize)
{
    const bool compact = panel.width() < compactBelow;
    const bool bare = panel.width() < bareBelow;
    const qreal inset = compact ? 12 : 16;
    const qreal gap = bare ? 0 : compact ? 10 : 14;
    const qreal size = bare ? 0 : compact ? badgeSize * 0.7 : badgeSize;
    StatLayout l;
    l.badge = QRectF(panel.left() + inset, panel.center().y() - size / 2, size, size);
    l.textLeft = l.badge.right() + gap;
    l.textWidth = qMax<qreal>(0, panel.right() - inset - l.textLeft);
    return l;
}

QStringList StatLayout::labelLines(const QString &label, const QFontMetricsF &metrics, qreal width)
{
    if (metrics.horizontalAdvance(label) <= width)
        return {label};
    // The last break between words that leaves a first line that fits.
    QTextBoundaryFinder words(QTextBoundaryFinder::Line, label);
    qsizetype cut = -1;
    for (qsizetype at = words.toNextBoundary(); at > 0 && at < label.size(); at = words.toNextBoundary()) {
        if (metrics.horizontalAdvance(label.left(at).trimmed()) > width)
            break;
        cut = at;
    }
    if (cut < 0)
        return {metrics.elidedText(label, Qt::ElideRight, width)};
    return {label.left(cut).trimmed(), metrics.elidedText(label.mid(cut).trimmed(), Qt::ElideRight, width)};
}
