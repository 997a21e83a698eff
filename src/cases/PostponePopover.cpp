#include "PostponePopover.h"

#include "CourtController.h"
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
constexpr int gap = 6;
constexpr int edge = 8;

std::optional<QString> clipboardText()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime || !mime->hasText())
        return std::nullopt;
    return mime->text();
}

} // namespace

PostponePopover *PostponePopover::open(const QUuid &caseId, const QRect &anchor, CourtController *court,
                                       QWidget *page)
{
    QWidget *host = page->window();
    if (PostponePopover *old = shown(host))
        old->dismiss();
    auto *popover = new PostponePopover(caseId, court, host);
    if (page != host)
        connect(page, &QObject::destroyed, popover, &QObject::deleteLater);
    popover->adjustSize();
    const QRect local(host->mapFromGlobal(anchor.topLeft()), anchor.size());
    popover->move(
        placement(popover->size(), local, host->size(), page->layoutDirection() == Qt::RightToLeft));
    popover->show();
    popover->raise();
    popover->m_link->setFocus(Qt::PopupFocusReason);
    return popover;
}

PostponePopover *PostponePopover::shown(const QWidget *widget)
{
    if (!widget)
        return nullptr;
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
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *title = new QLabel(L(u"pp.title"_s), this);
    title->setObjectName(u"popoverTitle"_s);
    title->setTextFormat(Qt::PlainText);
    title->setFont(TextStyles::font(TextStyles::Style::headline, font()));
    column->addWidget(title);

    m_zone->setHandler(
        [this](const QList<QUrl> &urls) { return m_state.drop(m_court, urls, [this] { dismiss(); }); });
    column->addWidget(m_zone);

    auto *linkRow = new QHBoxLayout;
    m_link->setObjectName(u"linkField"_s);
    m_link->setPlaceholderText(L(u"pp.link"_s));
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
    // The prominent button: white on the accent colour.
    QPalette prominent = manual->palette();
    prominent.setColor(QPalette::Button, ViewPalette::color(t.accent));
    prominent.setColor(QPalette::ButtonText, Qt::white);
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

    qApp->installEventFilter(this);
}

PostponePopover::~PostponePopover() = default;

QPushButton *PostponePopover::button(const QString &key) const
{
    return findChild<QPushButton *>(key);
}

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
    m_closed = true;
    qApp->removeEventFilter(this);
    hide();
    // Not deleted here: the close may come from one of its own buttons or the drop zone.
    deleteLater();
}

QPoint PostponePopover::placement(const QSize &size, const QRect &anchor, const QSize &hostSize,
                                  bool rightToLeft)
{
    int x = rightToLeft ? anchor.left() : anchor.right() + 1 - size.width();
    int y = anchor.bottom() + 1 + gap;
    if (y + size.height() > hostSize.height() - edge && anchor.top() - gap - size.height() >= edge)
        y = anchor.top() - gap - size.height();
    x = qMax(edge, qMin(x, hostSize.width() - edge - size.width()));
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
    return false;
}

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
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(panel, ViewPalette::color(t.glass));
    p.setPen(QPen(ViewPalette::color(t.line), 1));
    p.drawPath(panel);
}
