/*
 * Combines a quadrant's header, task list and quick-add field, and turns row actions and drops
 * into calls on the store. The card does not change its own rows after such a call: new rows come
 * in through setTasks(), called from outside. fitList() then caps the list's height at its
 * content, which keeps the field directly below the last row. The store is checked before use,
 * because the card can be without one.
 */
#include "QuadrantCard.h"

#include "L10n.h"
#include "MatrixQuery.h"
#include "QuadrantHeader.h"
#include "QuickAdd.h"
#include "TaskList.h"
#include "TaskStore.h"
#include "ThemeColors.h"
#include "UuidText.h"
#include "ViewPalette.h"

#include <QDragEnterEvent>
#include <QLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

QuadrantCard::QuadrantCard(TaskStore *store, Quadrant quadrant, QWidget *parent)
    : QWidget(parent), m_store(store), m_quadrant(quadrant), m_header(new QuadrantHeader(quadrant, this)),
      m_list(new TaskList(this)), m_quickAdd(new QuickAdd(store, quadrant, this))
{
    setObjectName(QStringLiteral("quadrant%1").arg(Quadrants::number(quadrant)));
    setAcceptDrops(true);
    m_list->setAccessibleName(L(Quadrants::titleKey(quadrant)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(10);
    column->addWidget(m_header);
    // The rows and the field under them stay together at the top; a long list scrolls above the field.
    auto *body = new QVBoxLayout;
    body->setSpacing(0);
    body->addWidget(m_list);
    body->addWidget(m_quickAdd);
    // Takes up the height left over once the list has reached its maximum, so the field is not
    // pushed to the bottom of the card.
    body->addStretch(1);
    column->addLayout(body, 1);

    connect(m_list, &TaskList::heightChanged, this, &QuadrantCard::fitList);
    connect(m_list, &TaskList::editRequested, this, &QuadrantCard::editRequested);
    connect(m_list, &TaskList::toggleRequested, this, [this](const QUuid &id) {
        if (m_store)
            m_store->toggle(id);
    });
    connect(m_list, &TaskList::moveRequested, this, [this](const QUuid &id, Quadrant to) {
        if (m_store)
            m_store->move(id, to);
    });
    connect(m_list, &TaskList::deleteRequested, this, [this](const QUuid &id) {
        if (m_store)
            m_store->remove(id);
    });
    // Sets the height for the still empty list, before any tasks have been handed over.
    fitList();
}

void QuadrantCard::setCompact(bool compact)
{
    // 18 and 10 repeat the constructor's values, so leaving compact mode restores the first look.
    // Change them in both places.
    const int margin = compact ? 8 : 18;
    layout()->setContentsMargins(margin, margin, margin, margin);
    layout()->setSpacing(compact ? 4 : 10);
    const int field = compact ? 2 : 8;
    m_quickAdd->layout()->setContentsMargins(8, field, 8, field);
    m_header->setCompact(compact);
}

void QuadrantCard::setTasks(const QList<MatrixTask> &tasks)
{
    // Counts the list as passed in, so a filtered list gives the number of open tasks in view, not
    // of the whole quadrant.
    m_header->setOpenCount(MatrixQuery::openCount(tasks));
    m_list->setTasks(tasks);
    fitList();
}

void QuadrantCard::fitList()
{
    // As tall as its rows, no taller: the field follows the last row, and the list scrolls only when the card
    // has no room for all of them.
    m_list->setMaximumHeight(qMax(0, m_list->contentHeight()));
}

bool QuadrantCard::dropText(const QMimeData &mime)
{
    if (!m_store || !mime.hasText())
        return true;
    // A drag may carry several tasks, one id to a line. Trimming removes spaces and a carriage
    // return left by the split, and lines that are not ids are skipped: two ids with a blank line
    // between them move two tasks.
    const QStringList lines = mime.text().split(u'\n');
    for (const QString &line : lines) {
        const std::optional<QUuid> id = UuidText::parse(QStringView(line).trimmed());
        if (!id)
            continue;
        // The store does nothing for an id it does not hold (a row from another profile's window).
        m_store->move(*id, m_quadrant);
    }
    return true;
}

void QuadrantCard::dragEnterEvent(QDragEnterEvent *event)
{
    // Only the presence of text is tested while dragging. Whether it holds task ids is found out
    // in dropText(), so other text is accepted as well and moves nothing.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void QuadrantCard::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void QuadrantCard::dropEvent(QDropEvent *event)
{
    dropText(*event->mimeData());
    event->acceptProposedAction();
}

void QuadrantCard::paintEvent(QPaintEvent *)
{
    const uint32_t tint = ThemeColors::current().tint(m_quadrant);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side puts the one-pixel outline on pixel centres, where it draws
    // sharply and is not cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 22, 22);
    // The fill and the outline use the quadrant's tint at low opacity, so whatever lies behind the
    // card shows through.
    p.fillPath(path, ViewPalette::color(tint, 0.08));
    p.setPen(QPen(ViewPalette::color(tint, 0.1), 1));
    p.drawPath(path);
}
