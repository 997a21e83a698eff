#include "MatrixPage.h"

#include "L10n.h"
#include "MatrixQuery.h"
#include "ProgressTile.h"
#include "QuadrantCard.h"
#include "StatCard.h"
#include "TaskEditor.h"
#include "TaskStore.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

MatrixPage::MatrixPage(TaskStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("matrixPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);
    for (Quadrant q : Quadrants::all()) {
        auto *card = new QuadrantCard(store, q, this);
        const int i = Quadrants::number(q) - 1;
        grid->addWidget(card, i / 2, i % 2);
        connect(card, &QuadrantCard::editRequested, this, &MatrixPage::editTask);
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
    for (QWidget *tile : {static_cast<QWidget *>(m_statCards[0]), static_cast<QWidget *>(m_statCards[1]),
                          static_cast<QWidget *>(m_statCards[2]), static_cast<QWidget *>(m_progress)}) {
        tile->setFixedHeight(80);
        tile->setMinimumWidth(0);
        strip->addWidget(tile, 1);
    }
    column->addLayout(strip);

    if (m_store)
        connect(m_store, &TaskStore::tasksChanged, this, &MatrixPage::scheduleRefresh);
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
    const auto it = std::find_if(tasks.begin(), tasks.end(), [&](const MatrixTask &t) { return t.id == id; });
    if (it == tasks.end())
        return;
    auto *editor = new TaskEditor(m_store, *it, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor = editor;
    // Closed is gone, even before the dialog is deleted.
    connect(editor, &QDialog::finished, this, [this, editor] {
        if (m_editor == editor)
            m_editor = nullptr;
    });
    editor->open();
}
