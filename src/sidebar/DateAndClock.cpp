/*
 * Sets the date beside the desk clock, with a small style button over the corner, and switches
 * between a large date alone and a smaller framed one next to the clock. refresh drives the
 * switch: it reads the stored style, sets fonts, margins and visibility, settles the layouts and
 * then places the button. It runs at the end of construction and whenever the clock setting
 * changes. Painting and the context menu follow the m_hidden flag it leaves behind.
 */
#include "DateAndClock.h"

#include "Clock.h"
#include "ClockMenu.h"
#include "ClockStyle.h"
#include "DateText.h"
#include "L10n.h"
#include "Numerals.h"
#include "SettingsWatch.h"
#include "SideClock.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int kDotShift = 6;
constexpr int kDotLift = 8;
} // namespace

// The column and the labels are built on m_dateBox, so the class has to declare it ahead of them:
// members are initialised in the order of declaration, not of this list.
DateAndClock::DateAndClock(QWidget *parent)
    : QWidget(parent), m_dateBox(new QWidget(this)), m_dateColumn(new QVBoxLayout(m_dateBox)),
      m_weekday(new QLabel(m_dateBox)), m_day(new QLabel(m_dateBox)), m_month(new QLabel(m_dateBox)),
      m_clock(new SideClock(this)), m_styleButton(new QToolButton(this))
{
    setObjectName(u"dateAndClock"_s);
    m_dateBox->setObjectName(u"dateBox"_s);
    m_dateColumn->setSpacing(0);
    for (QLabel *l : {m_weekday, m_day, m_month}) {
        l->setTextFormat(Qt::PlainText);
        m_dateColumn->addWidget(l, 0, Qt::AlignLeading);
    }
    m_weekday->setObjectName(u"weekday"_s);
    m_day->setObjectName(u"day"_s);
    m_month->setObjectName(u"month"_s);
    const ThemeColors &t = ThemeColors::current();
    for (QLabel *l : {m_weekday, m_month}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, ViewPalette::color(t.secondaryInk));
        l->setPalette(p);
    }

    auto *row = new QHBoxLayout(this);
    // Room above and after the block for the style dot, which stands out of its corner.
    row->setContentsMargins(0, kDotLift, kDotShift, 0);
    row->setSpacing(10);
    row->addWidget(m_dateBox, 0, Qt::AlignVCenter);
    // Equal stretches on both sides centre the clock in the space the date leaves free.
    row->addStretch(1);
    row->addWidget(m_clock, 0, Qt::AlignVCenter);
    row->addStretch(1);

    // The style dot: a borderless menu button drawn over the top trailing corner.
    m_styleButton->setObjectName(u"clockStyleButton"_s);
    m_styleButton->setAutoRaise(true);
    m_styleButton->setPopupMode(QToolButton::InstantPopup);
    m_styleButton->setStyleSheet(u"QToolButton { border: none; padding: 0; }"
                                 u"QToolButton::menu-indicator { image: none; width: 0; }"_s);
    m_styleButton->setToolTip(L(u"clock.change"_s));
    m_styleButton->setAccessibleName(L(u"clock.change"_s));
    const int dot = 9;
    m_styleButton->setIcon(QIcon(TintedIcon::pixmap(u"circle.fill"_s, ViewPalette::color(t.secondaryInk, 0.6),
                                                    dot, devicePixelRatioF())));
    m_styleButton->setIconSize(QSize(dot, dot));
    // 13 pixels square, more than the 6 by 8 kept free at the corner, so the button overlaps the
    // row's contents by 7 across and 5 down.
    m_styleButton->setFixedSize(dot + 4, dot + 4);
    // setMenu does not take ownership; the button as parent is what deletes the menu.
    m_styleButton->setMenu(new ClockMenu(m_styleButton));

    // With this widget as the context, the connection ends when the widget is destroyed, even if
    // the shared watch lives on.
    connect(&SettingsWatch::shared(), &SettingsWatch::groupChanged, this, [this](const QString &key) {
        if (key == ClockStyles::key())
            refresh();
    });
    // Has to come last, since it uses the clock, the row layout and the button set up above.
    refresh();
}

QString DateAndClock::monthName()
{
    const QString name = DateText::format(Clock::now(), u"LLLL"_s);
    // Only the first letter is raised, for languages that write months in lower case: "mars"
    // becomes "Mars".
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1);
}

void DateAndClock::refresh()
{
    // Only exactly "off" hides the clock; any other text shows a face (retro for the unknown ones).
    m_hidden = ClockStyles::stored() == ClockStyles::raw(ClockStyle::off);
    // dateText takes any size above 50 as the large form, so this number also picks the weight of
    // the day and the styles of the other two labels.
    const int big = m_hidden ? 54 : 40;
    dateText(big);
    m_dateColumn->setContentsMargins(m_hidden ? QMargins() : QMargins(12, 8, 12, 8));
    m_clock->setVisible(!m_hidden);
    // The new form at once: the fonts and the frame changed the block's size.
    m_dateColumn->activate();
    // The row measures the date box through its column, so the column is settled first. The button
    // follows, as it is placed by the final width.
    layout()->activate();
    placeStyleButton();
    update();
}

void DateAndClock::dateText(int big)
{
    const QDateTime now = Clock::now();
    m_weekday->setText(DateText::format(now, u"EEE"_s));
    m_day->setText(Numerals::number(Clock::localDate(now).day()));
    m_month->setText(monthName());

    const bool large = big > 50;
    m_weekday->setFont(
        TextStyles::font(large ? TextStyles::Style::title3 : TextStyles::Style::callout, font()));
    QFont day = font();
    day.setPixelSize(big);
    day.setWeight(large ? QFont::Medium : QFont::Bold);
    m_day->setFont(day);
    m_month->setFont(
        TextStyles::font(large ? TextStyles::Style::title2 : TextStyles::Style::callout, font()));
}

void DateAndClock::placeStyleButton()
{
    // At the block's top trailing corner, shifted outwards and upwards into the room kept for it.
    const QSize s = m_styleButton->size();
    // The layouts mirror themselves for right-to-left languages, but move takes plain coordinates,
    // so the trailing side is worked out here.
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - s.width();
    m_styleButton->move(x, 0);
    m_styleButton->raise();
}

void DateAndClock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button is in no layout, so nothing else would move it along with the corner.
    placeStyleButton();
}

void DateAndClock::contextMenuEvent(QContextMenuEvent *event)
{
    // With the clock shown, it has its own menu; the date then offers none.
    if (!m_hidden) {
        // An ignored event goes on to the parent widget.
        event->ignore();
        return;
    }
    ClockMenu menu(this);
    // exec returns only once the menu has closed, so a menu on the stack lives long enough.
    menu.exec(event->globalPos());
}

void DateAndClock::paintEvent(QPaintEvent *)
{
    if (m_hidden)
        return;
    const ThemeColors &t = ThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-pixel inset puts the 1-wide outline on whole pixels and inside the box: a left edge
    // at 0 is stroked from 0 to 1.
    box.addRoundedRect(QRectF(m_dateBox->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.fillPath(box, ViewPalette::color(t.glass, 0.55));
    p.strokePath(box, QPen(ViewPalette::color(t.line), 1));
}
