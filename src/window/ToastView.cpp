/*
 * Shows the channel's current message as a capsule laid over the parent widget. Each change runs
 * through follow(), which either presents the message or starts the toast leaving. One animation
 * group serves both ways: forwards to enter, backwards to leave, and its direction also tells
 * present() and the finished handler which of the two is under way. No layout places the toast, so
 * restingPos() is worked out again on entering, on a new message and when the parent resizes.
 */
#include "ToastView.h"

#include "L10n.h"
#include "TaskStore.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "Toasts.h"
#include "ViewPalette.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {
// Room around the capsule for its shadow.
constexpr int kShadow = 10;
} // namespace

// The parent must not be null: its resize events are watched from here on.
ToastView::ToastView(Toasts &source, QWidget *overlayParent)
    : QWidget(overlayParent), m_source(&source), m_icon(new QLabel(this)), m_text(new QLabel(this)),
      m_link(new QPushButton(this)), m_opacity(new QGraphicsOpacityEffect(this))
{
    setObjectName(u"toast"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kShadow + 18, kShadow + 12, kShadow + 18, kShadow + 12);
    row->setSpacing(12);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    row->addWidget(m_link, 0, Qt::AlignVCenter);
    // Keeps the widget at the layout's size hint, so it follows the length of the text and whether
    // the link is shown.
    row->setSizeConstraint(QLayout::SetFixedSize);

    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(TextStyles::font(TextStyles::Style::callout, font()));
    m_link->setFlat(true);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->setFont(TextStyles::font(TextStyles::Style::callout, font()));
    connect(m_link, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl::fromLocalFile(TaskStore::backupDir())); });

    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    hide();

    overlayParent->installEventFilter(this);
    connect(&source, &Toasts::changed, this, &ToastView::follow);
    // Picks up a message that was already showing before this window existed.
    follow();
}

void ToastView::follow()
{
    const QString message = m_source ? m_source->message() : QString();
    if (message.isEmpty())
        leave();
    else
        present(message);
}

// Colours and link text are set anew for each message, so a change of theme or language shows with
// the next one.
void ToastView::present(const QString &message)
{
    const ThemeColors &t = ThemeColors::current();
    m_message = message;
    m_kind = ToastStyle::kind(message);
    const bool failure = m_kind == ToastStyle::Kind::failure;
    const QFont title2 = TextStyles::font(TextStyles::Style::title2, font());
    const int iconSize = QFontMetrics(title2).height();
    m_icon->setPixmap(TintedIcon::pixmap(
        failure ? u"exclamationmark.triangle.fill"_s : u"checkmark.circle.fill"_s,
        ViewPalette::color(failure ? t.warning : t.tint(Quadrant::plan)), iconSize, devicePixelRatioF()));
    m_text->setText(message);
    QPalette ink = m_text->palette();
    ink.setColor(QPalette::WindowText, ViewPalette::color(t.primaryInk));
    m_text->setPalette(ink);

    const bool link = ToastStyle::offersBackups(message);
    m_link->setVisible(link);
    if (link) {
        m_link->setText(L(u"showFinder"_s));
        QPalette p = m_link->palette();
        p.setColor(QPalette::ButtonText, ViewPalette::color(t.accent));
        m_link->setPalette(p);
    }
    setAccessibleName(message);
    // The size must be settled before placing, since restingPos() and hiddenPos() use it.
    adjustSize();

    // Read before show(), which would make the toast visible. A toast on its way out counts as
    // entering, so a message arriving then slides in again.
    const bool entering = !isVisible() || (m_motion && m_motion->direction() == QAbstractAnimation::Backward);
    show();
    raise();
    if (entering)
        place(true);
    else
        move(restingPos()); // a new message in place of the old: the capsule keeps its spot, resized
    update();
}

void ToastView::leave()
{
    // Cleared first, so message() is already empty during the slide out.
    m_message.clear();
    if (!isVisible())
        return;
    if (!m_motion) {
        hide();
        return;
    }
    // Started backwards from a stop, the group plays from its end: from the resting place and full
    // opacity up to the hidden one.
    m_motion->stop();
    m_motion->setDirection(QAbstractAnimation::Backward);
    m_motion->start();
}

void ToastView::place(bool animated)
{
    if (!animated) {
        move(restingPos());
        m_opacity->setOpacity(1);
        return;
    }
    if (!m_motion) {
        m_motion = new QParallelAnimationGroup(this);
        auto *slide = new QPropertyAnimation(this, "pos", m_motion);
        auto *fade = new QPropertyAnimation(m_opacity, "opacity", m_motion);
        // Critically damped: it settles without overshoot.
        slide->setEasingCurve(QEasingCurve::OutCubic);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        // The order matters: place() and eventFilter() fetch the slide as animation 0, and place()
        // the fade as 1, with unchecked casts.
        m_motion->addAnimation(slide);
        m_motion->addAnimation(fade);
        connect(m_motion, &QAbstractAnimation::finished, this, [this] {
            if (m_motion->direction() == QAbstractAnimation::Backward)
                hide();
            else
                move(restingPos()); // the window may have changed size on the way
        });
    }
    m_motion->stop();
    auto *slide = static_cast<QPropertyAnimation *>(m_motion->animationAt(0));
    auto *fade = static_cast<QPropertyAnimation *>(m_motion->animationAt(1));
    slide->setDuration(motionMs);
    fade->setDuration(motionMs);
    // Set on every entry, because both ends depend on the toast's present size and the window's
    // width.
    slide->setStartValue(hiddenPos());
    slide->setEndValue(restingPos());
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    m_motion->setDirection(QAbstractAnimation::Forward);
    m_motion->start();
}

// Takes effect when the position is next worked out. A widget destroyed later is skipped.
void ToastView::keepClearOf(QWidget *widget)
{
    m_clearOf.append(widget);
}

// The capsule's top, not the widget's, keeps the distance, hence the shadow margin taken off. A
// toast 320 wide in a parent of 1200 rests at x 440, y 36; a visible widget ending at 52 lowers
// that to 52 + 8 - 10 = 50.
QPoint ToastView::restingPos() const
{
    const QWidget *p = parentWidget();
    const int x = p ? (p->width() - width()) / 2 : 0;
    int top = topOffset;
    for (const QPointer<QWidget> &w : m_clearOf)
        if (w && p && w->isVisible())
            top = qMax(top, w->mapTo(p, QPoint(0, w->height())).y() + clearGap);
    return {x, top - kShadow};
}

QPoint ToastView::hiddenPos() const
{
    // Just above the parent's top edge, in the same column, so the slide is vertical.
    return {restingPos().x(), -height()};
}

bool ToastView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        // While the slide runs, its next step would undo a plain move, so its end points are
        // changed instead.
        if (m_motion && m_motion->state() == QAbstractAnimation::Running) {
            auto *slide = static_cast<QPropertyAnimation *>(m_motion->animationAt(0));
            slide->setStartValue(hiddenPos());
            slide->setEndValue(restingPos());
        } else {
            move(restingPos());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToastView::paintEvent(QPaintEvent *)
{
    const ThemeColors &t = ThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    // Fully round ends up to a height of 56; a taller capsule keeps corners of 28.
    const qreal radius = qMin(capsule.height() / 2, 28.0);
    // A soft shadow, 3 down, fading out over the margin.
    for (int i = kShadow; i > 0; i -= 2) {
        // Five faint layers overlap and grow denser towards the capsule. The widest reaches 5 + 3
        // = 8 below it, within the margin of 10.
        QPainterPath shade;
        shade.addRoundedRect(capsule.adjusted(-i / 2.0, -i / 2.0 + 3, i / 2.0, i / 2.0 + 3), radius + i / 2.0,
                             radius + i / 2.0);
        p.fillPath(shade, QColor(0, 0, 0, 6));
    }
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    p.fillPath(path, ViewPalette::color(t.glass));
}
