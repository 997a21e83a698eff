/*
 * Builds one row of child widgets from a profile entry and turns pointer events on it into signals
 * that carry the entry's id. The constructor creates everything once from its own copy of the
 * entry; afterwards only the hover and press flags change. Hovering takes a detour: enterEvent and
 * leaveEvent merely announce it, and the background changes only when setHovered is called from
 * outside and paintEvent reads the flag.
 */
#include "ProfileRow.h"

#include "ElidedLabel.h"
#include "Icons.h"
#include "L10n.h"
#include "ProfileAvatar.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The colour goes into the palette's WindowText role, which QLabel uses for plain text. The label
// lets the mouse through, so a press on it lands on the row beneath.
QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setFont(font);
    QPalette ink = l->palette();
    ink.setColor(QPalette::WindowText, color);
    l->setPalette(ink);
    l->setText(text);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

} // namespace

ProfileRow::ProfileRow(const ProfileMenuModel::Entry &entry, const QList<SavedProfile> &profiles,
                       QWidget *parent)
    : QWidget(parent), m_entry(entry), m_hint(ProfileMenuModel::hint(entry.index))
{
    setObjectName(u"profileRow"_s);
    setToolTip(L(u"prof.switch"_s));
    setAttribute(Qt::WA_Hover);
    const ThemeColors &t = ThemeColors::current();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(10);
    row->addWidget(new ProfileAvatar(entry.id, profiles, 26, this));

    auto *column = new QVBoxLayout();
    column->setSpacing(1);
    QFont titleFont = TextStyles::font(TextStyles::Style::callout, font());
    titleFont.setWeight(entry.current ? QFont::DemiBold : QFont::Normal);
    // Measured with titleFont, the font the label gets next, so the 170 pixels hold for what is
    // drawn. The label receives the text already shortened.
    auto *title = new ElidedLabel(QFontMetrics(titleFont).elidedText(entry.title, Qt::ElideMiddle, 170), this,
                                  Qt::ElideMiddle);
    title->setFont(titleFont);
    QPalette ink = title->palette();
    ink.setColor(QPalette::WindowText, ViewPalette::color(t.primaryInk));
    title->setPalette(ink);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    title->setObjectName(u"rowTitle"_s);
    column->addWidget(title);
    // The status line can be long (a sync error): cut short with "…", never clipped.
    auto *subtitle = new ElidedLabel(entry.subtitle, this);
    subtitle->setFont(TextStyles::font(TextStyles::Style::caption2, font()));
    QPalette muted = subtitle->palette();
    muted.setColor(QPalette::WindowText, ViewPalette::color(t.secondaryInk));
    subtitle->setPalette(muted);
    subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    subtitle->setObjectName(u"rowSubtitle"_s);
    column->addWidget(subtitle);
    // The stretch of 1 gives the text column the spare width, which pushes the hint, tick and
    // button to the trailing edge.
    row->addLayout(column, 1);
    row->addSpacing(4);

    if (!m_hint.isEmpty()) {
        QFont mono = TextStyles::font(TextStyles::Style::caption2, font());
        mono.setStyleHint(QFont::Monospace);
        mono.setFamily(u"monospace"_s);
        QLabel *hint = label(m_hint, mono, ViewPalette::color(t.secondaryInk, 0.7), this);
        hint->setObjectName(u"rowHint"_s);
        row->addWidget(hint);
    }
    if (entry.current) {
        auto *tick = new QLabel(this);
        tick->setObjectName(u"rowCheckmark"_s);
        tick->setPixmap(
            TintedIcon::pixmap(u"checkmark"_s, ViewPalette::color(t.accent), 14, devicePixelRatioF()));
        tick->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(tick);
    }
    // Unlike the labels, this child takes the mouse, so a left click on it emits newWindowAsked
    // without also picking the row.
    m_newWindow = new QToolButton(this);
    m_newWindow->setObjectName(u"rowNewWindow"_s);
    m_newWindow->setAutoRaise(true);
    m_newWindow->setIcon(TintedIcon::icon(u"macwindow.badge.plus"_s,
                                          ViewPalette::color(ThemeColors::current().secondaryInk), 16));
    m_newWindow->setToolTip(L(u"prof.newWindow"_s));
    m_newWindow->setAccessibleName(L(u"prof.newWindow"_s));
    // The id is read from m_entry because the constructor's entry reference may be gone by the
    // time of a click.
    connect(m_newWindow, &QToolButton::clicked, this, [this] { Q_EMIT newWindowAsked(m_entry.id); });
    row->addWidget(m_newWindow);
}

void ProfileRow::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    update();
}

void ProfileRow::paintEvent(QPaintEvent *)
{
    // A default QColor is invalid and stands for no background. The current profile is tested
    // first, so hovering over its row changes nothing.
    QColor fill;
    if (m_entry.current)
        fill = ViewPalette::color(ThemeColors::current().accent, 0.1);
    else if (m_hovered)
        fill = ViewPalette::color(ThemeColors::current().primaryInk, 0.06);
    if (!fill.isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, fill);
}

void ProfileRow::mousePressEvent(QMouseEvent *event)
{
    // Assigned on every press, so a right press cancels a left press begun earlier.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ProfileRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs a left press and a left release, both on the row: in a row 40 pixels high, a
    // release at y = 45 picks nothing. The flag is cleared before the signal goes out, so a slot
    // finds the press finished.
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        Q_EMIT picked(m_entry.id);
}

// Qt sends no leave event when the pointer moves from a widget onto its child, so the row still
// counts as entered over its button.
void ProfileRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    Q_EMIT entered(m_entry.id);
}

void ProfileRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    Q_EMIT left(m_entry.id);
}
