/*
 * Lays out the four quadrant cards and the statistics strip, and keeps both in step with the
 * store. A store change queues one refresh(), which hands each card its filtered list and
 * recomputes the numbers; a new filter or search goes through refreshCards() alone. Edit requests
 * from the cards open one editor at a time, and arrow keys that leave a card's rows move the focus
 * across the grid.
 */
#include "MatrixPage.h"

#include "L10n.h"
#include "MatrixQuery.h"
#include "ProgressTile.h"
#include "QuadrantCard.h"
#include "QuickAdd.h"
#include "StatCard.h"
#include "TaskEditor.h"
#include "TaskList.h"
#include "TaskListModel.h"
#include "TaskStore.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

MatrixPage::MatrixPage(TaskStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("matrixPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *grid = new QGridLayout;
    m_grid = grid;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);
    for (Quadrant q : Quadrants::all()) {
        auto *card = new QuadrantCard(store, q, this);
        // Quadrant numbers start at 1, so number 3 has index 2 and lands in row 1, column 0.
        // card() and focusNextCard() look cards up in m_cards by the same index, so
        // Quadrants::all() has to list the quadrants in number order.
        const int i = Quadrants::number(q) - 1;
        grid->addWidget(card, i / 2, i % 2);
        connect(card, &QuadrantCard::editRequested, this, &MatrixPage::editTask);
        connect(card->list(), &TaskList::leaveRequested, this,
                [this, card](int key, int row) { focusNextCard(card, key, row); });
        m_cards.append(card);
    }
    for (int i = 0; i < 2; ++i) {
        grid->setRowStretch(i, 1);
        grid->setColumnStretch(i, 1);
    }
    column->addLayout(grid, 1);

    const ThemeColors &c = ThemeColors::current();
    auto *strip = new QHBoxLayout;
    strip->setSpacing(14);
    m_statCards = {
        new StatCard(QStringLiteral("bolt.fill"), ViewPalette::color(c.tint(Quadrant::doNow)), 0,
                     L(QStringLiteral("st.today")), this),
        new StatCard(QStringLiteral("calendar"), ViewPalette::color(c.tint(Quadrant::drop)), 0,
                     L(QStringLiteral("st.week")), this),
        new StatCard(QStringLiteral("flag"), ViewPalette::color(c.secondaryInk), 0,
                     L(QStringLiteral("st.important")), this),
    };
    m_progress = new ProgressTile(this);
    // The casts give the braced list one element type, which the loop needs to deduce it from two
    // different widget classes.
    for (QWidget *tile : {static_cast<QWidget *>(m_statCards[0]), static_cast<QWidget *>(m_statCards[1]),
                          static_cast<QWidget *>(m_statCards[2]), static_cast<QWidget *>(m_progress)}) {
        tile->setFixedHeight(stripHeight);
        tile->setMinimumWidth(0);
        strip->addWidget(tile, 1);
    }
    column->addLayout(strip);

    if (m_store)
        connect(m_store, &TaskStore::tasksChanged, this, &MatrixPage::scheduleRefresh);
    // Fills the cards at once, without waiting for the first change of the store.
    refresh();
}

QuadrantCard *MatrixPage::card(Quadrant q) const
{
    return m_cards.value(Quadrants::number(q) - 1);
}

void MatrixPage::setFilter(Filter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    refreshCards();
}

void MatrixPage::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    refreshCards();
}

void MatrixPage::scheduleRefresh()
{
    // A change of the store is published more than once (the list, then its stamps); draw once, after the
    // operation that changed it has returned.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // Queued with the page as context, so the call is dropped if the page is destroyed first. The
    // flag is tested again inside because a direct refresh(), such as the one in showEvent(), may
    // already have drawn the change and cleared it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_refreshPending)
                refresh();
        },
        Qt::QueuedConnection);
}

void MatrixPage::refresh()
{
    // Cleared before the store is checked, so that a page whose store is gone does not stay marked
    // as waiting.
    m_refreshPending = false;
    if (!m_store)
        return;
    refreshCards();
    const MatrixStats s = MatrixQuery::stats(m_store->tasks());
    m_statCards[0]->setValue(s.today);
    m_statCards[1]->setValue(s.week);
    m_statCards[2]->setValue(s.important);
    m_progress->set(s.total, s.doneRatio);
}

void MatrixPage::showEvent(QShowEvent *event)
{
    // Tags and statistics depend on the day: a page shown again after midnight must not show yesterday's.
    refresh();
    QWidget::showEvent(event);
}

void MatrixPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At 699 the page is compact, at 700 it is not. setCompact() returns early while the state is
    // unchanged, so most resize steps leave the margins alone.
    setCompact(height() < compactBelow);
}

void MatrixPage::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    for (QuadrantCard *card : std::as_const(m_cards))
        card->setCompact(compact);
    // The wide value must match the spacing set in the constructor: m_compact starts as false, so
    // a page that is tall from the start never gets here.
    const int spacing = compact ? 8 : 16;
    m_grid->setHorizontalSpacing(spacing);
    m_grid->setVerticalSpacing(spacing);
    layout()->setSpacing(spacing);
}

void MatrixPage::refreshCards()
{
    if (!m_store)
        return;
    for (QuadrantCard *card : std::as_const(m_cards))
        card->setTasks(MatrixQuery::cardList(m_store->items(card->quadrant()), m_filter, m_search));
}

void MatrixPage::editTask(const QUuid &id)
{
    if (!m_store || m_editor)
        return; // one sheet at a time
    const QList<MatrixTask> &tasks = m_store->tasks();
    // The id is looked up again because the task may have left the store since its row was drawn.
    const auto it = std::find_if(tasks.begin(), tasks.end(), [&](const MatrixTask &t) { return t.id == id; });
    if (it == tasks.end())
        return;
    auto *editor = new TaskEditor(m_store, *it, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor = editor;
    // Closed is gone, even before the dialog is deleted.
    connect(editor, &QDialog::finished, this, [this, editor] {
        // The comparison keeps a late signal from an old editor from clearing the pointer to a
        // newer one. Clearing it here lets editTask() open the next sheet at once.
        if (m_editor == editor)
            m_editor = nullptr;
    });
    // open() shows the sheet window-modal and returns immediately, so the result comes through the
    // signal rather than from this call.
    editor->open();
}

void MatrixPage::focusNextCard(QuadrantCard *from, int key, int row)
{
    // The grid: do now and plan above, delegate and drop below; the columns swap sides right to left.
    const int at = Quadrants::number(from->quadrant()) - 1;
    // From index 2 (row 1, column 0), Right gives column 1 and so index 3 in a left-to-right
    // layout. Right to left, it gives column -1 and the focus stays where it is.
    int gridRow = at / 2, column = at % 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (key) {
    case Qt::Key_Up:
        --gridRow;
        break;
    case Qt::Key_Down:
        ++gridRow;
        break;
    case Qt::Key_Left:
        column += rtl ? 1 : -1;
        break;
    case Qt::Key_Right:
        column += rtl ? -1 : 1;
        break;
    default:
        return;
    }
    // Moves off the edge of the grid end here; the focus does not wrap round. Without the test,
    // row 0 with column 2 would compute index 2, a card in the other row.
    if (gridRow < 0 || gridRow > 1 || column < 0 || column > 1)
        return;
    QuadrantCard *to = m_cards.value(gridRow * 2 + column);
    if (!to)
        return;
    TaskList *list = to->list();
    if (list->taskModel()->rowCount() == 0) {
        // A card without rows still takes a task: its field.
        to->quickAdd()->field()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Down lands on the first row, up on the last; sideways on the row level with the one left.
    list->focusRow(key == Qt::Key_Down ? 0 : key == Qt::Key_Up ? -1 : row);
}
