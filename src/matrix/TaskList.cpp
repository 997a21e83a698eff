/*
 * Shows one quadrant's tasks and turns mouse, keyboard and menu input into signals that carry a
 * task id; it does not change a task itself. New content comes in through setTasks(), which
 * refills the model, puts the focus back and measures the rows again. The measured height is
 * cached per width, feeds the size hints and is announced by heightChanged. A press is remembered
 * by task id until it becomes a click on the check box, a drag or nothing.
 */
#include "TaskList.h"

#include "L10n.h"
#include "TaskListModel.h"
#include "TaskRowDelegate.h"
#include "ThemeColors.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

TaskList::TaskList(QWidget *parent)
    : QListView(parent), m_model(new TaskListModel(this)), m_delegate(new TaskRowDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    // With no selection, the current index alone marks the row that the keys act on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // Wrapped titles give rows of different heights, so each one has to be measured.
    setUniformItemSizes(false);
    setSpacing(0);
    // Tab stops at a card's rows when it has any.
    setFocusPolicy(Qt::NoFocus);
    // The card under the list takes drops; the list itself only starts drags.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    // Turns off the view's own dragging; mouseMoveEvent starts the row drags by hand.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(QStringLiteral("tasks"));
}

void TaskList::setTasks(const QList<MatrixTask> &tasks)
{
    // The rows are rebuilt: the focus stays on its task, or, when the task left, on the row that took its
    // place.
    const std::optional<QUuid> focused = currentTask();
    // Read before the model is refilled, because the old row number is needed when the task is
    // gone.
    const int focusedRow = currentIndex().row();
    m_model->setTasks(tasks);
    setFocusPolicy(m_model->rowCount() > 0 ? Qt::StrongFocus : Qt::NoFocus);
    if (focused) {
        // If row 2 of three had the focus and its task left, two rows remain and qMin(2, 1) puts
        // the focus on row 1, the new last one.
        const int row = m_model->indexOf(*focused);
        if (row >= 0)
            setCurrentIndex(m_model->index(row));
        else if (m_model->rowCount() > 0)
            setCurrentIndex(m_model->index(qMin(focusedRow, m_model->rowCount() - 1)));
    }
    // The cache is keyed by width alone, so new rows must empty it here. The mark is -1 because 0
    // is a real height, that of an empty list.
    m_heightCache = -1;
    updateGeometry();
    const int h = contentHeight();
    // m_lastHeight is shared with resizeEvent, so a given change of height is announced once, by
    // whichever sees it first.
    if (h != m_lastHeight) {
        m_lastHeight = h;
        Q_EMIT heightChanged();
    }
}

int TaskList::contentHeight() const
{
    // Measured as if the scroll bar took its room, whether it is shown or not: a title that wraps only beside
    // the bar would otherwise ask for a taller list once the bar is there and a shorter one once it is gone,
    // and the list would keep the bar over a row it has no room for.
    const int bar = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
    // With an extent of 14 and 300 of room, a hidden bar gives 300 + 0 - 14 = 286 and a shown one
    // 286 + 14 - 14 = 286, so the height does not depend on the bar. The 300 in the next line
    // stands in while the viewport has no width yet.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int width = viewport()->width() > 0 ? qMax(1, viewport()->width() + bar - extent) : 300;
    if (m_heightCache >= 0 && width == m_heightWidth)
        return m_heightCache;
    int h = 0;
    for (int i = 0; i < m_model->rowCount(); ++i)
        h += m_delegate->rowHeight(width, m_model->index(i), font());
    m_heightCache = h;
    m_heightWidth = width;
    return h;
}

QSize TaskList::sizeHint() const
{
    return {300, contentHeight()};
}

QSize TaskList::minimumSizeHint() const
{
    // A long list scrolls; the card still shows the first row or so.
    return {120, qMin(contentHeight(), 40)};
}

QRect TaskList::checkRect(int row) const
{
    const QModelIndex index = m_model->index(row);
    if (!index.isValid())
        return {};
    // The box is in viewport coordinates and is widened to whole pixels. A row that does not exist
    // gives an empty rectangle.
    return m_delegate->geometry(visualRect(index), index, font(), layoutDirection()).check.toAlignedRect();
}

std::optional<QUuid> TaskList::taskAt(const QPoint &pos, bool *onCheck) const
{
    const QModelIndex index = indexAt(pos);
    // On a miss onCheck is left unwritten, so callers must test the result first or initialise the
    // flag.
    if (!index.isValid())
        return std::nullopt;
    if (onCheck) {
        // A little slack around the 20-point box, as a button's hit area has.
        const QRectF box = m_delegate->geometry(visualRect(index), index, font(), layoutDirection()).check;
        *onCheck = box.adjusted(-4, -4, 4, 4).contains(pos);
    }
    return m_model->row(index.row()).task.id;
}

void TaskList::paintEvent(QPaintEvent *event)
{
    // Set on each paint, so the rows are drawn in the colours of the theme that is current at that
    // moment.
    m_delegate->setColors(&ThemeColors::current());
    QListView::paintEvent(event);
}

void TaskList::mousePressEvent(QMouseEvent *event)
{
    // Any press drops the pending one, so pressing another button during a left press cancels its
    // click or drag.
    m_pressed.reset();
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    // A left press is not passed to the base class, which would make the pressed row current. The
    // press is only noted; the move or the release decides what it means.
    m_pressPos = event->position().toPoint();
    m_pressed = taskAt(m_pressPos, &m_pressedOnCheck);
    event->accept();
}

void TaskList::mouseMoveEvent(QMouseEvent *event)
{
    // A press that began on the check box never turns into a drag, so a shaky click still toggles.
    if (!m_pressed || m_pressedOnCheck || !(event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Copied and cleared before the drag, which runs its own event loop and would otherwise leave
    // a stale press behind.
    const QUuid id = *m_pressed;
    m_pressed.reset();
    startRowDrag(id);
}

void TaskList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed && m_pressedOnCheck) {
        bool onCheck = false;
        const auto id = taskAt(event->position().toPoint(), &onCheck);
        // Both press and release must hit the box of the same task; sliding off it cancels the
        // click. Comparing ids rather than rows keeps this right if the list is refilled in
        // between.
        if (id == m_pressed && onCheck)
            Q_EMIT toggleRequested(*id);
    }
    m_pressed.reset();
    event->accept();
}

void TaskList::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    bool onCheck = false;
    const auto id = taskAt(event->position().toPoint(), &onCheck);
    if (!id)
        return;
    // Qt delivers the second press as a double-click instead of a press. Noting it here lets the
    // release that follows toggle again, so two quick clicks on the box toggle twice.
    if (onCheck) {
        // The second click of a double-click on the box is one more click of the box.
        m_pressed = id;
        m_pressedOnCheck = true;
        m_pressPos = event->position().toPoint();
        return;
    }
    Q_EMIT editRequested(*id);
}

void TaskList::startRowDrag(const QUuid &id)
{
    const int row = m_model->indexOf(id);
    if (row < 0)
        return;
    const QModelIndex index = m_model->index(row);
    QMimeData *mime = m_model->mimeData({index});
    if (!mime)
        return;
    auto *drag = new QDrag(this);
    // The drag takes ownership of the mime data.
    drag->setMimeData(mime);
    // The row itself follows the pointer.
    const QRect rect = visualRect(index);
    // Allocated in device pixels but painted in the row's own units: a 300 by 40 row at ratio 2
    // needs 600 by 80.
    QPixmap picture(rect.size() * devicePixelRatioF());
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    {
        // This block ends the painter before the picture is handed to the drag.
        QPainter p(&picture);
        p.setOpacity(0.85);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(QPoint(0, 0), rect.size());
        m_delegate->setColors(&ThemeColors::current());
        m_delegate->paint(&p, option, index);
    }
    drag->setPixmap(picture);
    // Keeps the pointer on the spot that was pressed: a press at (50, 95) on a row whose top left
    // is (0, 80) gives (50, 15).
    drag->setHotSpot(m_pressPos - rect.topLeft());
    // Blocks until the drop or a cancel. As a copy it takes nothing out of this list; a moved task
    // leaves with the next setTasks().
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

QMenu *TaskList::menuFor(const MatrixTask &task, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The actions capture the id and not the row, since the list may be refilled while the menu is
    // open.
    const QUuid id = task.id;
    QAction *edit =
        menu->addAction(L(QStringLiteral("edit")), this, [this, id] { Q_EMIT editRequested(id); });
    edit->setObjectName(QStringLiteral("edit"));
    QMenu *move = menu->addMenu(L(QStringLiteral("move")));
    move->setObjectName(QStringLiteral("move"));
    for (Quadrant q : Quadrants::all()) {
        QAction *a =
            move->addAction(L(Quadrants::titleKey(q)), this, [this, id, q] { Q_EMIT moveRequested(id, q); });
        a->setObjectName(QStringLiteral("move%1").arg(Quadrants::number(q)));
        // The key that moves a focused row there; inside the open menu it picks the item.
        a->setShortcut(QKeySequence(Qt::Key_0 + Quadrants::number(q)));
        // Confined to the menu: a window-wide shortcut could take the digit before keyPressEvent
        // sees it.
        a->setShortcutContext(Qt::WidgetShortcut);
    }
    menu->addSeparator();
    QAction *del =
        menu->addAction(L(QStringLiteral("delete")), this, [this, id] { Q_EMIT deleteRequested(id); });
    del->setObjectName(QStringLiteral("delete"));
    return menu;
}

void TaskList::contextMenuEvent(QContextMenuEvent *event)
{
    // The null point tells popupMenu to place the menu by the focused row, not by the pointer.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        popupMenu(currentIndex(), QPoint());
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    popupMenu(index, event->globalPos());
    event->accept();
}

std::optional<QUuid> TaskList::currentTask() const
{
    const QModelIndex index = currentIndex();
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return std::nullopt;
    return m_model->row(index.row()).task.id;
}

void TaskList::focusRow(int row)
{
    const int count = m_model->rowCount();
    if (count == 0)
        return;
    // Any row out of range, negative or too large, means the last one: with three rows, both -1
    // and 7 give 2.
    row = row < 0 || row >= count ? count - 1 : row;
    setCurrentIndex(m_model->index(row));
    scrollTo(currentIndex());
    setFocus(Qt::OtherFocusReason);
}

void TaskList::focusInEvent(QFocusEvent *event)
{
    // Without a current row the keys would have nothing to act on, so the first focus picks the
    // top row.
    if (!currentIndex().isValid() && m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0));
    QListView::focusInEvent(event);
}

void TaskList::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex index = currentIndex();
    const std::optional<QUuid> id = currentTask();
    // Digits and Enter on the numeric keypad carry this modifier; without it they count as plain
    // keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int row = index.isValid() ? index.row() : -1;
            const int next = key == Qt::Key_Up ? row - 1 : row + 1;
            // At either end, or with no current row, the key leaves the list: Up on row 0 gives
            // next = -1 and emits leaveRequested with row 0.
            if (row >= 0 && next >= 0 && next < m_model->rowCount()) {
                setCurrentIndex(m_model->index(next));
                scrollTo(currentIndex());
            } else {
                Q_EMIT leaveRequested(key, row);
            }
            event->accept();
            return;
        }
        case Qt::Key_Left:
        case Qt::Key_Right:
            Q_EMIT leaveRequested(key, index.isValid() ? index.row() : 0);
            event->accept();
            return;
        case Qt::Key_Space:
            if (id)
                Q_EMIT toggleRequested(*id);
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (id)
                Q_EMIT editRequested(*id);
            event->accept();
            return;
        case Qt::Key_Menu:
            popupMenu(index, QPoint());
            event->accept();
            return;
        default:
            // The key's offset is the quadrant's number: Key_3 - Key_0 is 3. The digit is consumed
            // even when no row has the focus.
            if (const auto to = Quadrants::fromNumber(key - Qt::Key_0); to && key >= Qt::Key_1) {
                if (id)
                    Q_EMIT moveRequested(*id, *to);
                event->accept();
                return;
            }
            break;
        }
    }
    if (key == Qt::Key_F10 && mods == Qt::ShiftModifier) {
        popupMenu(index, QPoint());
        event->accept();
        return;
    }
    // Typing a letter does not jump between rows: the keys above are the list's whole vocabulary.
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        // Ignored rather than accepted, so that the key goes on to the parent widget.
        event->ignore();
        return;
    }
    QListView::keyPressEvent(event);
}

void TaskList::popupMenu(const QModelIndex &index, const QPoint &globalPos)
{
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return;
    QMenu *menu = menuFor(m_model->row(index.row()).task, this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPoint at = globalPos;
    if (at.isNull()) {
        // From the keyboard: under the focused row, where its title begins.
        const QRect row = visualRect(index);
        at = viewport()->mapToGlobal(layoutDirection() == Qt::RightToLeft ? row.bottomRight() - QPoint(24, 0)
                                                                          : row.bottomLeft() + QPoint(24, 0));
    }
    menu->popup(at);
}

void TaskList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // A new width can wrap titles differently. Signalling only a real change of height also ends
    // the cycle in which a listener resizes the list and brings control back here.
    const int h = contentHeight();
    if (h != m_lastHeight) {
        m_lastHeight = h;
        updateGeometry();
        Q_EMIT heightChanged();
    }
}

void TaskList::changeEvent(QEvent *event)
{
    // The cached height knows only its width, so a change of font must drop it along with the
    // model's layouts.
    if (event->type() == QEvent::FontChange) {
        m_heightCache = -1;
        m_model->clearLayouts();
    }
    QListView::changeEvent(event);
}
