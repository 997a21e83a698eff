/*
 * Shows hearings and open tasks in a list area that is emptied and rebuilt on each refresh, above
 * an entry field that is created once and left in place. A refresh happens on construction, on
 * each showing and whenever the task store reports a change. Clicking a task only toggles it in
 * the store; the redraw is left to the store's signal.
 */
#include "MenuBarView.h"

#include "CaseFiles.h"
#include "DateText.h"
#include "L10n.h"
#include "QuickAdd.h"
#include "TaskStore.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

QLabel *label(const QString &text, TextStyles::Style style, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(TextStyles::font(style));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

} // namespace

MenuBarView::MenuBarView(TaskStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"menuBarView"_s);
    setFixedWidth(panelWidth);
    // Lets the panel paint its own Window colour even when it is embedded in another widget.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, ViewPalette::glass());
    setPalette(p);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    // The lists have a container of their own, so `refresh` can empty its column without touching
    // the divider and the entry field.
    m_lists = new QWidget(this);
    m_listColumn = new QVBoxLayout(m_lists);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(8);
    column->addWidget(m_lists);
    column->addWidget(divider(this));
    m_quickAdd = new QuickAdd(store, Quadrant::doNow, this);
    column->addWidget(m_quickAdd);

    // The store may be null: the panel then shows no tasks and redraws only when shown or when
    // `refresh` is called.
    if (store)
        connect(store, &TaskStore::tasksChanged, this, &MenuBarView::refresh);
    refresh();
}

QList<MatrixTask> MenuBarView::openDoNow(const TaskStore &store)
{
    QList<MatrixTask> out;
    for (const MatrixTask &t : store.items(Quadrant::doNow))
        if (!t.done)
            out.append(t);
    return out;
}

QString MenuBarView::dateText(const Hearing &hearing)
{
    return DateText::format(hearing.date, hearing.hasTime ? u"dMMMjm"_s : u"dMMM"_s);
}

void MenuBarView::showEvent(QShowEvent *event)
{
    // Every opening reads the case files again.
    ++m_tick;
    refresh();
    QWidget::showEvent(event);
}

void MenuBarView::refresh()
{
    m_hearings = CaseFiles::allUpcoming(hearingLimit);
    // The guarded pointer also turns null if the store is destroyed before the panel, which leaves
    // an empty task list.
    m_tasks = m_store ? openDoNow(*m_store) : QList<MatrixTask>();
    // Cleared before the widgets are released, so `taskButtons` does not hand out buttons awaiting
    // deletion.
    m_taskButtons.clear();
    while (QLayoutItem *item = m_listColumn->takeAt(0)) {
        // Deletion is deferred because this can run inside a button's own click, when the toggle
        // makes the store signal a change; deleting the sender on the spot would pull it away from
        // under Qt. `takeAt` hands over only the layout item, so item and widget are released
        // separately.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }

    const ThemeColors &colors = ThemeColors::current();
    m_listColumn->addWidget(
        label(L(u"w.hearings"_s), TextStyles::Style::headline, ViewPalette::color(colors.accent), m_lists));
    if (m_hearings.isEmpty())
        m_listColumn->addWidget(label(L(u"w.none"_s), TextStyles::Style::callout,
                                      ViewPalette::color(colors.secondaryInk), m_lists));
    for (const UpcomingHearing &u : std::as_const(m_hearings)) {
        auto *row = new QWidget(m_lists);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        QFont dateFont = TextStyles::font(TextStyles::Style::callout);
        dateFont.setWeight(QFont::DemiBold);
        auto *date = label(dateText(u.hearing), TextStyles::Style::callout,
                           ViewPalette::color(colors.primaryInk), row);
        date->setFont(dateFont);
        // One width for all dates makes the numbers and titles line up in a second column.
        date->setFixedWidth(110);
        date->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        line->addWidget(date, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout();
        texts->addWidget(
            label(u.c.number, TextStyles::Style::callout, ViewPalette::color(colors.primaryInk), row));
        QLabel *title =
            label(u.c.title, TextStyles::Style::caption, ViewPalette::color(colors.secondaryInk), row);
        // One line at most: the subject is cut at the panel's edge.
        title->setMaximumWidth(panelWidth - 28 - 110 - line->spacing());
        // The room for the title is 340 less 28 for the two side margins of 14, 110 for the date
        // and the row's spacing; a spacing of 6 leaves 196. The tooltip keeps the full text.
        // Change the 28 and 110 together with the margins and the date width.
        title->setText(title->fontMetrics().elidedText(u.c.title, Qt::ElideRight, title->maximumWidth()));
        title->setToolTip(u.c.title);
        texts->addWidget(title);
        line->addLayout(texts, 1);
        m_listColumn->addWidget(row);
    }
    m_listColumn->addWidget(divider(m_lists));
    m_listColumn->addWidget(
        label(L(u"q1"_s), TextStyles::Style::headline, ViewPalette::tint(Quadrant::doNow), m_lists));
    // Taken from the panel's font, so the box grows with the text; the pixel ratio passed below
    // keeps it sharp on dense screens.
    const int iconSize = QFontMetrics(font()).height();
    for (const MatrixTask &t : std::as_const(m_tasks)) {
        auto *button = new QPushButton(TintedIcon::pixmap(u"square"_s, ViewPalette::color(colors.primaryInk),
                                                          iconSize, devicePixelRatioF()),
                                       t.title, m_lists);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(u"text-align: left; padding: 2px 0;"_s);
        const QUuid id = t.id;
        // The click handler holds the task's id and a guarded store pointer, not a position in
        // `m_tasks`, because that list is replaced on each refresh and the store may be gone by
        // then.
        const QPointer<TaskStore> store = m_store;
        connect(button, &QPushButton::clicked, this, [store, id] {
            if (store)
                store->toggle(id);
        });
        m_listColumn->addWidget(button);
        m_taskButtons.append(button);
    }
}
