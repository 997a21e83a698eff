#include "CaseListView.h"

#include "CaseListModel.h"
#include "CaseMenu.h"
#include "CaseRowDelegate.h"
#include "CourtController.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace {

// Links and files, and a source that lets us copy: a move would have it delete the user's file after the
// drop.
bool takesDrop(const QDropEvent *event)
{
    return event->mimeData() && event->mimeData()->hasUrls() && (event->possibleActions() & Qt::CopyAction);
}

// Rows measured per idle turn: a few milliseconds of text shaping, so input is never held up for long; and
// rows looked at, most of them measured already.
constexpr int chunkRows = 100;
constexpr int chunkLooks = 5000;

} // namespace

CaseListView::CaseListView(QWidget *parent)
    : QListView(parent), m_model(new CaseListModel(this)), m_delegate(new CaseRowDelegate(this))
{
    setObjectName(QStringLiteral("caseList"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // a steady width keeps the rows under the header
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    // Every row at once: a row's height costs a look-up or an estimate, and the scroll range is whole.
    setLayoutMode(QListView::SinglePass);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CaseListView::settleSight);
    connect(&m_measureSoon, &PauseTimer::timeout, this, &CaseListView::measureChunk);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The rows lie on the page's own background.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    viewport()->setAutoFillBackground(false);
    setViewportMargins(0, 0, 0, 8);
    // A case's new text may wrap to another height.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from) {
        if (!m_model->isHeader(from)) {
            m_fresh.append(from);
            scheduleDelayedItemsLayout();
        }
    });
    // What the background has to measure: every row after a reset, else the rows that came or changed.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_fresh.clear();
        // A narrower search or filter over rows measured already needs nothing measured.
        if (m_model->revision() != m_scannedRevision || m_model->rowCount() > m_scannedRows)
            m_scannedWidth = -1;
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                for (int row = first; row <= last; ++row)
                    m_fresh.append(m_model->index(row));
            });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_delegate->beginLayout();
        if (m_menu)
            m_menu->close();
    });
}

void CaseListView::doItemsLayout()
{
    // At the top of the list the rows that will be in sight are known before the layout: measured first,
    // they need no second layout.
    const int width = viewport()->width();
    if (verticalScrollBar()->value() == 0 && !m_settling)
        for (int row = 0, y = 0; row < m_model->rowCount() && y <= viewport()->height(); ++row)
            y += m_delegate->measure(m_model->index(row), width);
    QListView::doItemsLayout();
    settleSight();
    if (width != m_scannedWidth &&
        (m_measureFrom < 0 || width != m_scanWidth || m_model->revision() != m_scanRevision)) {
        m_scannedWidth = -1;
        m_measureFrom = 0;
        m_scanWidth = width;
        m_scanRevision = m_model->revision();
    }
    if (m_model->rowCount() > 0 && (m_measureFrom >= 0 || !m_fresh.isEmpty()))
        m_measureSoon.start();
}

int CaseListView::firstRowInSight() const
{
    // The rows lie one under another: the first whose bottom is in sight, by halves.
    int low = 0, high = m_model->rowCount();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (visualRect(m_model->index(mid)).bottom() < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low < m_model->rowCount() ? low : -1;
}

void CaseListView::settleSight()
{
    if (m_settling || m_model->rowCount() == 0)
        return;
    const QScopedValueRollback guard(m_settling, true);
    const int width = viewport()->width();
    // A row that grew uncovers more rows: they are measured on the next round.
    for (int round = 0; round < 4; ++round) {
        const int first = firstRowInSight();
        if (first < 0)
            return;
        bool off = false;
        for (int row = first; row < m_model->rowCount(); ++row) {
            const QModelIndex index = m_model->index(row);
            const QRect rect = visualRect(index);
            if (rect.top() > viewport()->height())
                break;
            if (!m_delegate->isMeasured(index, width))
                off = m_delegate->measure(index, width) != rect.height() || off;
        }
        if (!off)
            return;
        relayoutKeepingSight();
    }
}

void CaseListView::relayoutKeepingSight()
{
    const QScopedValueRollback guard(m_settling, true);
    const int first = firstRowInSight();
    const QModelIndex anchor = first >= 0 ? m_model->index(first) : QModelIndex();
    const int top = anchor.isValid() ? visualRect(anchor).top() : 0;
    QListView::doItemsLayout();
    if (anchor.isValid())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + visualRect(anchor).top() - top);
}

void CaseListView::measureChunk()
{
    const int width = viewport()->width();
    const int rows = m_model->rowCount();
    const auto measure = [&](const QModelIndex &index) {
        if (!m_delegate->isMeasured(index, width))
            m_measuredOff = m_delegate->measure(index, width) != visualRect(index).height() || m_measuredOff;
    };
    for (const QPersistentModelIndex &index : std::as_const(m_fresh))
        if (index.isValid())
            measure(index);
    m_fresh.clear();
    if (m_measureFrom >= 0 && (width != m_scanWidth || m_model->revision() != m_scanRevision)) {
        m_measureFrom = 0;
        m_scanWidth = width;
        m_scanRevision = m_model->revision();
    }
    if (m_measureFrom >= 0) {
        for (int done = 0, looked = 0; m_measureFrom < rows && done < chunkRows && looked < chunkLooks;
             ++m_measureFrom, ++looked) {
            const QModelIndex index = m_model->index(m_measureFrom);
            if (!m_delegate->isMeasured(index, width)) {
                measure(index);
                ++done;
            }
        }
        if (m_measureFrom < rows) {
            m_measureSoon.start();
            return;
        }
        m_measureFrom = -1;
        m_scannedWidth = width;
        m_scannedRevision = m_scanRevision;
        m_scannedRows = rows;
    }
    if (m_measuredOff) {
        m_measuredOff = false;
        relayoutKeepingSight();
        viewport()->update();
    }
}

std::optional<QUuid> CaseListView::caseAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    const CourtCase *c = m_model->caseAt(index);
    if (!c)
        return std::nullopt;
    // The gap under a row's surface belongs to the page, as the space between rows does.
    if (!CaseRowDelegate::Geometry::of(visualRect(index), layoutDirection()).surface.contains(pos))
        return std::nullopt;
    return c->id;
}

QRect CaseListView::rowRect(const QUuid &caseId) const
{
    return visualRect(m_model->indexOf(caseId));
}

QRect CaseListView::plusRect(const QUuid &caseId) const
{
    const QRect row = rowRect(caseId);
    return row.isValid() ? CaseRowDelegate::Geometry::of(row, layoutDirection()).plus.toRect() : QRect();
}

QRect CaseListView::ellipsisRect(const QUuid &caseId) const
{
    const QRect row = rowRect(caseId);
    return row.isValid() ? CaseRowDelegate::Geometry::of(row, layoutDirection()).ellipsis.toRect() : QRect();
}

QList<QRect> CaseListView::otherRowsInSight(const QUuid &caseId) const
{
    QList<QRect> out;
    const QRect sight = viewport()->rect();
    const QModelIndex top = indexAt(QPoint(sight.center().x(), 0));
    for (int r = top.isValid() ? top.row() : 0; r < m_model->rowCount(); ++r) {
        const QModelIndex index = m_model->index(r, 0);
        const QRect rect = visualRect(index);
        if (rect.top() > sight.bottom())
            break;
        const CourtCase *c = m_model->caseAt(index);
        if (c && c->id != caseId && rect.intersects(sight))
            out.append(rect);
    }
    return out;
}

QMenu *CaseListView::showMenu(const QUuid &caseId, const QPoint &globalPos)
{
    const CourtCase *c = m_model->caseAt(m_model->indexOf(caseId));
    if (!c)
        return nullptr;
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    CaseMenu::fill(*menu, *c, m_actions);
    m_menu = menu;
    menu->popup(globalPos);
    return menu;
}

void CaseListView::repaintCase(const QUuid &id)
{
    if (!id.isNull())
        viewport()->update(rowRect(id));
}

void CaseListView::setHover(const QUuid &id)
{
    if (id == m_hover)
        return;
    repaintCase(m_hover);
    m_hover = id;
    repaintCase(m_hover);
}

void CaseListView::setDrop(const QUuid &id, bool overList)
{
    if (id != m_drop) {
        repaintCase(m_drop);
        m_drop = id;
        repaintCase(m_drop);
    }
    const bool page = overList && id.isNull();
    if (page != m_pageHover) {
        m_pageHover = page;
        Q_EMIT pageDropHover(page);
    }
}

void CaseListView::openCard(const QUuid &id)
{
    if (m_actions.court)
        m_actions.court->setSheet(CourtSheet::detail(id));
}

void CaseListView::mouseMoveEvent(QMouseEvent *event)
{
    setHover(caseAt(event->position().toPoint()).value_or(QUuid()));
    QListView::mouseMoveEvent(event);
}

void CaseListView::leaveEvent(QEvent *event)
{
    setHover({});
    QListView::leaveEvent(event);
}

void CaseListView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const std::optional<QUuid> id = caseAt(pos);
    if (!id || event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QModelIndex index = m_model->indexOf(*id);
    // What was pressed is found in the row as it lay under the pointer: becoming current scrolls a row half
    // under the list's edge into sight.
    const CaseRowDelegate::Geometry hit = CaseRowDelegate::Geometry::of(visualRect(index), layoutDirection());
    setCurrentIndex(index);
    const CaseRowDelegate::Geometry g = CaseRowDelegate::Geometry::of(visualRect(index), layoutDirection());
    if (hit.plus.contains(pos)) {
        // The popover keeps its row in sight beside it, even when the row was current already.
        scrollTo(index, QAbstractItemView::EnsureVisible);
        const QRect anchor = plusRect(*id);
        Q_EMIT postponeRequested(*id, QRect(viewport()->mapToGlobal(anchor.topLeft()), anchor.size()));
        return;
    }
    if (hit.ellipsis.contains(pos)) {
        showMenu(*id, viewport()->mapToGlobal((layoutDirection() == Qt::RightToLeft ? g.ellipsis.bottomRight()
                                                                                    : g.ellipsis.bottomLeft())
                                                  .toPoint()));
        return;
    }
    // A click on the number lays a read-only field over it, so the number can be selected and copied.
    const QRectF number(hit.number.topLeft(),
                        QSizeF(hit.number.width(), QFontMetricsF(font()).height() * 1.6));
    if (number.contains(pos)) {
        edit(index);
        return;
    }
    QListView::mousePressEvent(event);
}

void CaseListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const std::optional<QUuid> id = caseAt(pos);
    if (!id || event->button() != Qt::LeftButton)
        return;
    const CaseRowDelegate::Geometry g = CaseRowDelegate::Geometry::of(rowRect(*id), layoutDirection());
    if (g.plus.contains(pos) || g.ellipsis.contains(pos))
        return;
    openCard(*id);
}

void CaseListView::contextMenuEvent(QContextMenuEvent *event)
{
    std::optional<QUuid> id;
    QPoint global = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        if (const CourtCase *c = m_model->caseAt(currentIndex())) {
            id = c->id;
            global = viewport()->mapToGlobal(rowRect(c->id).center());
        }
    } else {
        id = caseAt(event->pos());
    }
    if (id)
        showMenu(*id, global);
}

void CaseListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (const CourtCase *c = m_model->caseAt(currentIndex())) {
            openCard(c->id);
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void CaseListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!takesDrop(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setDrop(caseAt(event->position().toPoint()).value_or(QUuid()), true);
}

void CaseListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!takesDrop(event)) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setDrop(caseAt(pos).value_or(QUuid()), true);
    // Near the top or the bottom edge the list scrolls, so every row can be reached during a drag.
    const int margin = autoScrollMargin();
    if (pos.y() < margin || pos.y() > viewport()->height() - margin)
        startAutoScroll();
}

void CaseListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    stopAutoScroll();
    setDrop({}, false);
    event->accept();
}

void CaseListView::dropEvent(QDropEvent *event)
{
    stopAutoScroll();
    const std::optional<QUuid> target = caseAt(event->position().toPoint());
    setDrop({}, false);
    if (!takesDrop(event) || !m_actions.court) {
        event->ignore();
        return;
    }
    if (m_actions.court->handleDrop(event->mimeData()->urls(), target)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
