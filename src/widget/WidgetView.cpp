/*
 * Builds the cards once, in the constructor, from the entry's tasks and the family's quadrants and
 * row limit; texts() later gathers what they show, in the same order.
 */
#include "WidgetView.h"

#include "MatrixLayout.h"
#include "QuadView.h"

#include <QGridLayout>

WidgetView::WidgetView(const Entry &entry, WidgetFamily family, IntentRunner &runner, QWidget *parent)
    : QWidget(parent), m_family(family)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    const int limit = MatrixLayout::rowLimit(family);
    const QList<Quadrant> shown = MatrixLayout::quadrants(family);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        auto *card = new QuadView(shown.at(i), entry.tasks, limit, runner, this);
        m_cards.append(card);
        // Fills row by row: indexes 0 and 1 go to row 0, 2 and 3 to row 1.
        grid->addWidget(card, int(i / 2), int(i % 2));
    }
    // Equal stretch shares spare room evenly between the rows.
    for (int i = 0; i < grid->rowCount(); ++i)
        grid->setRowStretch(i, 1);
    for (int i = 0; i < grid->columnCount(); ++i)
        grid->setColumnStretch(i, 1);
}

QStringList WidgetView::texts() const
{
    QStringList out;
    for (const QuadView *card : m_cards)
        out += card->texts();
    return out;
}
