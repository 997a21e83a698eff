#pragma once

#include "Entry.h"

#include <QWidget>

class IntentRunner;
class QuadView;

// The task-matrix widget: the do-now card alone in the small size, the four quadrant cards in two rows of two
// otherwise, each listing as many open tasks as the size allows.
class WidgetView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QStringList texts READ texts)
public:
    WidgetView(const Entry &entry, WidgetFamily family, IntentRunner &runner, QWidget *parent = nullptr);

    WidgetFamily family() const { return m_family; }
    const QList<QuadView *> &cards() const { return m_cards; }
    QStringList texts() const;

private:
    WidgetFamily m_family;
    QList<QuadView *> m_cards;
};
