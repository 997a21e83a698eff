/*
 * Shows a panel beside a case row that takes files, a link, text or a manual hearing for that
 * case. open() dismisses the popover already shown in the window, builds a new one as a child of
 * the window, measures it, places it and points its arrow at the row. User input goes to m_state
 * together with the controller and a callback that calls dismiss(). dismiss() hides the panel at
 * once and leaves deletion to the event loop, so m_state and the widgets still exist while the
 * handler that closed it finishes.
 */
#include "PostponePopover.h"

#include "Contrast.h"
#include "CourtController.h"
#include "ElidedLabel.h"
#include "L10n.h"
#include "PostponeDropZone.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int popoverWidth = 440;
constexpr int edge = 8;

// No value means the clipboard offers no text at all; text that is empty still comes back as a
// value.
std::optional<QString> clipboardText()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime || !mime->hasText())
        return std::nullopt;
    return mime->text();
}

} // namespace

// `anchor`, `row` and `others` are in global coordinates and are mapped to the window before use.
// An invalid `row` makes the anchor serve as the row.
PostponePopover *PostponePopover::open(const QUuid &caseId, const QRect &anchor, CourtController *court,
                                       QWidget *page, const QRect &row, const QString &caseName,
                                       const QList<QRect> &others)
{
    QWidget *host = page->window();
    if (PostponePopover *old = shown(host))
        old->dismiss();
    auto *popover = new PostponePopover(caseId, court, host);
    // The popover is a child of the window, not of the page, so it would outlive a page destroyed
    // on its own. When the page is the window, ownership already covers this.
    if (page != host)
        connect(page, &QObject::destroyed, popover, &QObject::deleteLater);
    popover->m_caseName->setFullText(caseName);
    popover->m_caseName->setVisible(!caseName.isEmpty());
    // placement() needs the final size, so the name has to be set, and shown or hidden, before
    // this.
    popover->adjustSize();
    const QRect local(host->mapFromGlobal(anchor.topLeft()), anchor.size());
    const QRect localRow = row.isValid() ? QRect(host->mapFromGlobal(row.topLeft()), row.size()) : local;
    QList<QRect> localOthers;
    for (const QRect &r : others)
        localOthers.append(QRect(host->mapFromGlobal(r.topLeft()), r.size()));
    const QPoint at = placement(popover->size(), local, localRow, host->size(),
                                page->layoutDirection() == Qt::RightToLeft, localOthers);
    popover->move(at);
    // The arrow points at the row from the side the popover lies on, over the anchor where it can.
    const int bottom = at.y() + popover->height() - 1;
    // A row from 200 to 239 with the panel below puts its top at 240, which is past 239, so the
    // arrow points up. If the panel had to be pushed over the row, neither test holds and there is
    // no arrow.
    popover->m_arrow = at.y() > localRow.bottom() ? Arrow::up
                       : bottom < localRow.top()  ? Arrow::down
                                                  : Arrow::none;
    const int corner = 12 + arrowHeight;
    // Kept clear of the rounded corners, whose radius is 12, plus half the width of the arrow's
    // base. An anchor nearer the edge than that gets an arrow slightly to its side.
    popover->m_arrowX = qBound(corner, local.center().x() - at.x(), popover->width() - corner);
    popover->show();
    popover->raise();
    popover->m_link->setFocus(Qt::PopupFocusReason);
    return popover;
}

PostponePopover *PostponePopover::shown(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    // A dismissed popover stays a child of the window until the event loop deletes it, so closed
    // ones are skipped.
    for (PostponePopover *p : widget->window()->findChildren<PostponePopover *>(Qt::FindDirectChildrenOnly))
        if (!p->isClosed())
            return p;
    return nullptr;
}

PostponePopover::PostponePopover(const QUuid &caseId, CourtController *court, QWidget *parent)
    : QWidget(parent), m_state(caseId), m_court(court), m_zone(new PostponeDropZone(this)),
      m_link(new QLineEdit(this)), m_load(new QPushButton(L(u"link.load"_s), this))
{
    setObjectName(u"postponePopover"_s);
    setFixedWidth(popoverWidth);
    const ThemeColors &t = ThemeColors::current();
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 46));
    setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(this);
    // Room for the arrow is kept at both top and bottom, so the height does not depend on the side
    // chosen later.
    column->setContentsMargins(16, 16 + arrowHeight, 16, 16 + arrowHeight);
    column->setSpacing(12);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    auto *title = new QLabel(L(u"pp.title"_s), this);
    title->setObjectName(u"popoverTitle"_s);
    title->setTextFormat(Qt::PlainText);
    title->setFont(TextStyles::font(TextStyles::Style::headline, font()));
    heading->addWidget(title);
    // Which case it acts on: the rows beside it may belong to others.
    m_caseName = new ElidedLabel(QString(), this);
    m_caseName->setObjectName(u"popoverCase"_s);
    m_caseName->setFont(TextStyles::font(TextStyles::Style::callout, font()));
    QPalette muted = m_caseName->palette();
    muted.setColor(QPalette::WindowText, ViewPalette::color(t.secondaryInk));
    m_caseName->setPalette(muted);
    m_caseName->hide();
    heading->addWidget(m_caseName);
    column->addLayout(heading);

    // The callback captures the popover itself, so it must not be called once the popover has been
    // deleted.
    m_zone->setHandler(
        [this](const QList<QUrl> &urls) { return m_state.drop(m_court, urls, [this] { dismiss(); }); });
    column->addWidget(m_zone);

    auto *linkRow = new QHBoxLayout;
    m_link->setObjectName(u"linkField"_s);
    m_link->setPlaceholderText(L(u"pp.link"_s));
    // The object names of the buttons double as the keys that button() looks up, so renaming one
    // breaks its callers.
    m_load->setObjectName(u"link.load"_s);
    m_load->setAutoDefault(false);
    linkRow->addWidget(m_link, 1);
    linkRow->addWidget(m_load);
    column->addLayout(linkRow);

    auto *actions = new QHBoxLayout;
    const QString more = u"\u2026"_s;
    auto *file = new QPushButton(L(u"act.file"_s) + more, this);
    file->setObjectName(u"act.file"_s);
    auto *text = new QPushButton(L(u"act.text"_s) + more, this);
    text->setObjectName(u"act.text"_s);
    auto *manual = new QPushButton(L(u"act.manualHearing"_s), this);
    manual->setObjectName(u"act.manualHearing"_s);
    // The prominent button: on the accent colour, in the ink that reads there.
    QPalette prominent = manual->palette();
    prominent.setColor(QPalette::Button, ViewPalette::color(t.accent));
    prominent.setColor(QPalette::ButtonText, ViewPalette::color(Contrast::inkOn(t.accent)));
    manual->setPalette(prominent);
    for (QPushButton *b : {file, text, manual})
        b->setAutoDefault(false);
    actions->addWidget(file);
    actions->addWidget(text);
    actions->addStretch(1);
    actions->addWidget(manual);
    column->addLayout(actions);

    // Each time it is shown: a link on the clipboard is offered.
    m_state.prefill(clipboardText());
    // Set before textChanged is connected, so this does not write back to m_state, and the
    // button's first state is set on the next line.
    m_link->setText(m_state.link());
    m_load->setEnabled(m_state.canLoad());
    connect(m_link, &QLineEdit::textChanged, this, [this](const QString &link) {
        m_state.setLink(link);
        m_load->setEnabled(m_state.canLoad());
    });
    // Return is not held back by the button's state: an empty link is the controller's to report.
    connect(m_link, &QLineEdit::returnPressed, this, &PostponePopover::load);
    connect(m_load, &QPushButton::clicked, this, &PostponePopover::load);
    connect(file, &QPushButton::clicked, this,
            [this] { m_state.chooseFile(m_court, [this] { dismiss(); }); });
    connect(text, &QPushButton::clicked, this, [this] { m_state.pasteText(m_court, [this] { dismiss(); }); });
    connect(manual, &QPushButton::clicked, this,
            [this] { m_state.manualHearing(m_court, [this] { dismiss(); }); });

    // Installed on the application, since presses outside the popover are never delivered to it.
    qApp->installEventFilter(this);
}

PostponePopover::~PostponePopover() = default;

// In the popover's own coordinates, on its outer edge: the first pixel row for an upward arrow,
// the last for a downward one. Without an arrow it returns the point (0, 0).
QPoint PostponePopover::arrowTip() const
{
    switch (m_arrow) {
    case Arrow::up:
        return {m_arrowX, 0};
    case Arrow::down:
        return {m_arrowX, height() - 1};
    case Arrow::none:
        break;
    }
    return {};
}

QString PostponePopover::caseName() const
{
    return m_caseName->text();
}

// Returns null when no button has that object name.
QPushButton *PostponePopover::button(const QString &key) const
{
    return findChild<QPushButton *>(key);
}

// Return and the Load button both come here. The field is read once more, so m_state holds exactly
// what is shown when the load starts.
void PostponePopover::load()
{
    if (m_closed)
        return;
    m_state.setLink(m_link->text());
    m_state.load(m_court, [this] { dismiss(); });
}

void PostponePopover::dismiss()
{
    if (m_closed)
        return;
    // Set before hide(), so a further call caused by hiding returns at once.
    m_closed = true;
    qApp->removeEventFilter(this);
    hide();
    // Not deleted here: the close may come from one of its own buttons or the drop zone.
    deleteLater();
}

// Works in window coordinates and returns the panel's top left corner. With a window 800 high and
// a panel 300 high, a row from 200 to 239 leaves 800 - 8 - 540 = 252 below, so y is 240. For a row
// from 600 to 639 the room below is -148 and above is 292, so y is 300.
QPoint PostponePopover::placement(const QSize &size, const QRect &anchor, const QRect &row,
                                  const QSize &hostSize, bool rightToLeft, const QList<QRect> &others)
{
    // Aligned with the anchor's trailing edge: right edges meet in left-to-right layouts, left
    // edges in right-to-left ones. right() is the last pixel inside, hence the + 1.
    int x = rightToLeft ? anchor.left() : anchor.right() + 1 - size.width();
    // qMax comes last, so in a window too narrow for the panel the left margin wins and the panel
    // runs over on the right.
    x = qMax(edge, qMin(x, hostSize.width() - edge - size.width()));
    // The arrow's band is the gap: its tip touches the row, the panel keeps clear of it.
    const int below = row.bottom() + 1;
    const int above = row.top() - size.height();
    const int roomBelow = hostSize.height() - edge - (below + size.height());
    const int roomAbove = above - edge;
    // Rows of other cases under the panel could be taken for the one it acts on.
    const auto hidden = [&](int y) {
        const QRect panel(QPoint(x, y), size);
        qint64 area = 0;
        for (const QRect &r : others)
            if (const QRect common = panel & r; !common.isEmpty())
                area += qint64(common.width()) * common.height();
        return area;
    };
    int y = below;
    // When both sides fit, the one covering less of the other rows wins, and a tie stays below.
    // When neither fits, the side that falls short by less is taken, and the clamp that follows
    // may push the panel over the row.
    if (roomBelow >= 0 && roomAbove >= 0)
        y = hidden(above) < hidden(below) ? above : below;
    else if (roomBelow < 0 && (roomAbove >= 0 || roomAbove > roomBelow))
        y = above;
    y = qMax(edge, qMin(y, hostSize.height() - edge - size.height()));
    return {x, y};
}

bool PostponePopover::eventFilter(QObject *watched, QEvent *event)
{
    if (m_closed || event->type() != QEvent::MouseButtonPress)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // A press elsewhere dismisses; presses in its own menus (the link field's context menu) do not.
    if (w && w != this && !isAncestorOf(w) && w->window()->windowType() != Qt::Popup)
        dismiss();
    // The press is not consumed, so the click that dismisses the popover also reaches the widget
    // under it.
    return false;
}

// Escape pressed in the link field arrives here too, because a line edit leaves that key to its
// parent.
void PostponePopover::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PostponePopover::paintEvent(QPaintEvent *)
{
    const ThemeColors &t = ThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    const QRectF body = QRectF(rect()).adjusted(0.5, arrowHeight + 0.5, -0.5, -arrowHeight - 0.5);
    panel.addRoundedRect(body, 12, 12);
    if (m_arrow != Arrow::none) {
        // The arrow's base lies one pixel inside the panel, so the two shapes overlap and unite
        // into a single outline without a line between them.
        const qreal base = m_arrow == Arrow::up ? body.top() + 1 : body.bottom() - 1;
        const QPointF tip(m_arrowX + 0.5, m_arrow == Arrow::up ? 0.5 : height() - 0.5);
        QPainterPath arrow;
        arrow.moveTo(tip.x() - arrowHeight - 1, base);
        arrow.lineTo(tip);
        arrow.lineTo(tip.x() + arrowHeight + 1, base);
        arrow.closeSubpath();
        panel = panel.united(arrow);
    }
    p.fillPath(panel, ViewPalette::color(t.glass));
    p.setPen(QPen(ViewPalette::color(t.line), 1));
    p.drawPath(panel);
}
