/*
 * Draws a workspace's sync status as a dot and a text of at most two lines, and tells the layout
 * how tall that is. refresh pulls a new ProfileStatusInfo whenever the workspace changes and keeps
 * it in m_info, from which the measuring and painting work. heightForWidth and paintEvent both go
 * through fitted, so the height reserved and the text drawn agree for the same width.
 */
#include "ProfileStatusLine.h"

#include "TextStyles.h"
#include "ThemeColors.h"
#include "ViewPalette.h"
#include "Workspace.h"

#include <QPainter>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int dotSize = 6;
constexpr int spacing = 4;
constexpr int wrapFlags = Qt::TextWordWrap;

} // namespace

ProfileStatusLine::ProfileStatusLine(Workspace *workspace, QWidget *parent)
    : QWidget(parent), m_workspace(workspace)
{
    setObjectName(u"profileStatusLine"_s);
    setFont(TextStyles::font(TextStyles::Style::caption2, font()));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (workspace)
        connect(workspace, &Workspace::changed, this, &ProfileStatusLine::refresh);
    refresh();
}

// The pointer to the workspace becomes null when the workspace is destroyed; the line then keeps
// its last status. The comparison has to come before m_info is overwritten. Layout and painting
// are renewed on every call, but infoChanged goes out only for a real difference.
void ProfileStatusLine::refresh()
{
    if (!m_workspace)
        return;
    const ProfileStatusInfo info = ProfileStatusInfo::of(*m_workspace);
    const bool same = info.text == m_info.text && info.details == m_info.details && info.dot == m_info.dot &&
                      info.alert == m_info.alert;
    m_info = info;
    setToolTip(fullText());
    updateGeometry();
    update();
    if (!same)
        Q_EMIT infoChanged();
}

QString ProfileStatusLine::fullText() const
{
    return m_info.details.isEmpty() ? m_info.text : m_info.text + u'\n' + m_info.details;
}

// A dot takes 6 + 4 = 10 pixels, so a width of 150 leaves 140 for the text. The floor of 1 covers
// widths too small for the dot.
int ProfileStatusLine::textWidth(int width) const
{
    const int dot = m_info.dot == ProfileStatusInfo::Dot::none ? 0 : dotSize + spacing;
    return qMax(1, width - dot);
}

int ProfileStatusLine::linesOf(const QString &text, int width) const
{
    const QFontMetrics fm(font());
    // The rectangle is 100 lines tall, so that only the width limits the wrapping.
    const QRect r = fm.boundingRect(QRect(0, 0, width, 100 * fm.lineSpacing()), wrapFlags, text);
    if (r.width() > width)
        return maxLines + 1; // a word longer than the line: it has to give way
    // Inverts the height of n lines, height + (n - 1) * lineSpacing. With a height of 14 and a
    // spacing of 15, two lines measure 29, and (29 + 15 - 14) / 15 gives 2. Empty text still
    // counts as one line.
    return qMax(1, (r.height() + fm.lineSpacing() - fm.height()) / fm.lineSpacing());
}

QString ProfileStatusLine::fitted(int width) const
{
    const QString &text = m_info.text;
    const int w = textWidth(width);
    if (linesOf(text, w) <= maxLines)
        return text;
    // The most of both ends that fits: the start says what happened, the end since when.
    const auto cut = [&](qsizetype dropped) -> QString {
        // Dropping 11 of 40 characters keeps 29: 15 from the start and 14 from the end. The odd
        // one goes to the start.
        const qsizetype keep = text.size() - dropped;
        const qsizetype head = (keep + 1) / 2;
        return text.left(head).trimmed() + u'…' + text.right(keep - head).trimmed();
    };
    // Binary search for the fewest characters to drop. Dropping none has already failed, so it
    // starts at 1; dropping all leaves just the ellipsis. For 40 characters the first try is 20:
    // if that fits, high becomes 20, otherwise low becomes 21.
    qsizetype low = 1, high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        if (linesOf(cut(mid), w) <= maxLines)
            high = mid;
        else
            low = mid + 1;
    }
    return cut(low);
}

int ProfileStatusLine::heightForWidth(int width) const
{
    const QFontMetrics fm(font());
    // The cap matters in a very narrow widget, where linesOf reports three lines even for the
    // ellipsis alone.
    const int lines = qMin(maxLines, linesOf(fitted(width), textWidth(width)));
    return fm.height() + (lines - 1) * fm.lineSpacing();
}

QSize ProfileStatusLine::sizeHint() const
{
    const QFontMetrics fm(font());
    const int dot = m_info.dot == ProfileStatusInfo::Dot::none ? 0 : dotSize + spacing;
    return QSize(dot + fm.horizontalAdvance(m_info.text), fm.height());
}

QSize ProfileStatusLine::minimumSizeHint() const
{
    return QSize(dotSize + spacing, QFontMetrics(font()).height());
}

void ProfileStatusLine::paintEvent(QPaintEvent *)
{
    const ThemeColors &t = ThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QFontMetrics fm(font());
    int x = 0;
    if (m_info.dot != ProfileStatusInfo::Dot::none) {
        // Secondary ink is the starting value, which Dot::secondary keeps by way of the default
        // case.
        uint32_t rgb = t.secondaryInk;
        switch (m_info.dot) {
        case ProfileStatusInfo::Dot::plan:
            rgb = t.tint(Quadrant::plan);
            break;
        case ProfileStatusInfo::Dot::doNow:
            rgb = t.tint(Quadrant::doNow);
            break;
        case ProfileStatusInfo::Dot::warning:
            rgb = t.warning;
            break;
        default:
            break;
        }
        // Beside the first line.
        const qreal y = (fm.height() - dotSize) / 2.0;
        const qreal dx = rtl ? width() - dotSize : 0;
        p.setPen(Qt::NoPen);
        p.setBrush(ViewPalette::color(rgb));
        p.drawEllipse(QRectF(dx, y, dotSize, dotSize));
        x = dotSize + spacing;
    }
    p.setPen(ViewPalette::color(m_info.alert ? t.tint(Quadrant::doNow) : t.secondaryInk));
    const QRect textRect = rtl ? QRect(0, 0, width() - x, height()) : QRect(x, 0, width() - x, height());
    // AlignAbsolute stops Qt from mirroring left and right, since the side is already chosen here
    // from the layout direction.
    p.drawText(textRect,
               Qt::AlignTop | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | wrapFlags,
               fitted(width()));
}
