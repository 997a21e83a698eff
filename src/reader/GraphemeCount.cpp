#include "GraphemeCount.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace GraphemeCount {

namespace {

// Counts cluster ends inside text[0, window); an end at `window` itself counts only when the window is the
// whole text, since the next character may still join the last cluster.
qsizetype countIn(QStringView text, qsizetype window, qsizetype limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), window);
    qsizetype count = 0;
    qsizetype pos = 0;
    while (count < limit && (pos = finder.toNextBoundary()) != -1) {
        if (pos == window && window < text.size())
            break;
        ++count;
    }
    return count;
}

} // namespace

qsizetype upTo(QStringView text, qsizetype limit)
{
    if (text.isEmpty() || limit <= 0)
        return 0;
    // The boundary finder analyses everything it is given; a long act needs only its head looked at.
    const qsizetype window = std::min<qsizetype>(text.size(), std::max<qsizetype>(4096, limit * 16));
    const qsizetype count = countIn(text, window, limit);
    if (count >= limit || window == text.size())
        return count;
    return countIn(text, text.size(), limit);
}

bool trimmedLongerThan(const QString &text, qsizetype n)
{
    QStringView view(text);
    return upTo(view.trimmed(), n + 1) > n;
}

QString prefix(const QString &text, qsizetype n)
{
    if (text.isEmpty() || n <= 0)
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace GraphemeCount
