#pragma once

#include "Quadrant.h"

#include "TaskStore.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

// The one-line field at the foot of a quadrant card (and of the tray panel): Return adds the typed title as a
// new task of the quadrant; a do-now task is due at once, the others have no due date.
class QuickAdd : public QWidget
{
    Q_OBJECT
public:
    QuickAdd(TaskStore *store, Quadrant quadrant, QWidget *parent = nullptr);

    Quadrant quadrant() const { return m_quadrant; }
    QLineEdit *field() const { return m_field; }
    // Adds the field's text, trimmed of spaces and tabs, and empties the field; a blank text stays as typed.
    // True when a task was added.
    bool submit();

private:
    QPointer<TaskStore> m_store;
    Quadrant m_quadrant;
    QLabel *m_icon;
    QLineEdit *m_field;
};
