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

} // namespace

ProfileStatusLine::ProfileStatusLine(Workspace *workspace, QWidget *parent)
    : QWidget(parent), m_workspace(workspace)
{
    setObjectName(u"profileStatusLine"_s);
    setFont(TextStyles::font(TextStyles::Style::caption2, font()));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (workspace)
        connect(workspace, &Workspace::changed, this, &ProfileStatusLine::refresh);
    refresh();
}

void ProfileStatusLine::refresh()
{
    if (!m_workspace)
        return;
    m_info = ProfileStatusInfo::of(*m_workspace);
    setToolTip(m_info.text);
    updateGeometry();
    update();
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
    int x = 0;
    if (m_info.dot != ProfileStatusInfo::Dot::none) {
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
        const qreal y = (height() - dotSize) / 2.0;
        const qreal dx = rtl ? width() - dotSize : 0;
        p.setPen(Qt::NoPen);
        p.setBrush(ViewPalette::color(rgb));
        p.drawEllipse(QRectF(dx, y, dotSize, dotSize));
        x = dotSize + spacing;
    }
    p.setPen(ViewPalette::color(m_info.alert ? t.tint(Quadrant::doNow) : t.secondaryInk));
    const QRect textRect = rtl ? QRect(0, 0, width() - x, height()) : QRect(x, 0, width() - x, height());
    const QString shown = fontMetrics().elidedText(m_info.text, Qt::ElideRight, textRect.width());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
               shown);
}
