/*
 * Turns a card's tasks into rows that carry their formatted tag and time, and serves them to the
 * view. A refresh matches new tasks to old rows by id, reuses what still holds, and ends in either
 * a layout change or a full reset. The delegate reads the rows directly and stores its text
 * layouts in them, so a row replaced without its old layout has its text shaped again.
 */
#include "TaskListModel.h"

#include "AppTheme.h"
#include "Clock.h"
#include "Lang.h"
#include "UuidText.h"

#include <QHash>
#include <QMimeData>

TaskListModel::TaskListModel(QObject *parent) : QAbstractListModel(parent) {}

void TaskListModel::setTasks(const QList<MatrixTask> &tasks)
{
    // The pointers lead into m_rows, so it must stay unmodified until the loop below has copied
    // what it needs.
    QHash<QUuid, const Row *> previous;
    previous.reserve(m_rows.size());
    for (const Row &r : std::as_const(m_rows))
        previous.insert(r.task.id, &r);
    const TagContext context{Clock::today(), Clock::timeZone().id(), static_cast<int>(Langs::current()),
                             static_cast<int>(AppThemes::current())};
    // A new day, zone, language or theme can alter a tag while its task stays equal, so reuse
    // needs both to match.
    const bool sameContext = context == m_context;
    m_context = context;
    QList<Row> rows;
    rows.reserve(tasks.size());
    for (const MatrixTask &t : tasks) {
        const Row *old = previous.value(t.id);
        if (old && sameContext && old->task == t) {
            // Typing in the search field redraws every card: unchanged rows are not formatted again.
            rows.append(*old);
            continue;
        }
        Row row{t, MatrixQuery::tag(t), MatrixQuery::time(t), {}};
        // The tag was made anew, but shaped text still fits if the strings and the strike-through
        // are the same: a theme that only recolours the tag keeps the layout.
        if (old && old->task.title == t.title && old->task.done == t.done && old->tag.text == row.tag.text &&
            old->time == row.time)
            row.layout = old->layout;
        rows.append(std::move(row));
    }

    bool sameIds = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameIds && i < rows.size(); ++i)
        sameIds = rows.at(i).task.id == m_rows.at(i).task.id;
    if (sameIds) {
        // Same rows in the same places; a changed title may wrap onto another line, so the view lays out
        // again.
        Q_EMIT layoutAboutToBeChanged();
        m_rows = std::move(rows);
        Q_EMIT layoutChanged();
        return;
    }
    // Rows came, went or moved. The reset invalidates persistent indexes, the view's current row
    // among them.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int TaskListModel::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).task.id == id)
            return static_cast<int>(i);
    return -1;
}

// Emits no signal: a caller that needs new row heights must make the view lay out again itself.
void TaskListModel::clearLayouts()
{
    for (const Row &r : std::as_const(m_rows))
        r.layout = {};
}

int TaskListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant TaskListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return r.task.title;
    case Qt::CheckStateRole:
        return r.task.done ? Qt::Checked : Qt::Unchecked;
    case Qt::AccessibleTextRole:
        return r.time.isEmpty() ? QStringList{r.task.title, r.tag.text}.join(u", ")
                                : QStringList{r.task.title, r.tag.text, r.time}.join(u", ");
    default:
        return {};
    }
}

Qt::ItemFlags TaskListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Checkable, so that assistive technology says whether the task is done; the list ticks it itself.
    return Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable;
}

QStringList TaskListModel::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData *TaskListModel::mimeData(const QModelIndexList &indexes) const
{
    QStringList ids;
    for (const QModelIndex &i : indexes)
        if (i.isValid() && i.row() < m_rows.size())
            ids.append(UuidText::toString(m_rows.at(i.row()).task.id));
    if (ids.isEmpty())
        return nullptr;
    auto *mime = new QMimeData;
    mime->setText(ids.join(u'\n'));
    return mime;
}

Qt::DropActions TaskListModel::supportedDragActions() const
{
    // Copy only: after a move, Qt's item views remove the dragged rows from the model.
    return Qt::CopyAction;
}
