/*
 * An event filter for text fields that decides, before a key press is delivered, whether the field
 * or a window shortcut gets the key. Qt first sends the focused widget a ShortcutOverride event,
 * and accepting it claims the key for the widget. The filter withholds that event when fieldNeeds
 * says no and windowHasShortcut says yes.
 */
#include "ShortcutPriority.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
bool isTextField(QObject *o)
{
    return qobject_cast<QLineEdit *>(o) || qobject_cast<QTextEdit *>(o) ||
           qobject_cast<QPlainTextEdit *>(o) || qobject_cast<QAbstractSpinBox *>(o);
}

bool windowHasShortcut(QWidget *field, const QKeySequence &pressed)
{
    QWidget *window = field->window();
    for (QAction *action : window->findChildren<QAction *>()) {
        // Disabled actions, and those bound to a single widget, do not count as shortcuts of the
        // window.
        if (!action->isEnabled() || action->shortcutContext() == Qt::WidgetShortcut)
            continue;
        for (const QKeySequence &s : action->shortcuts())
            if (s.matches(pressed) == QKeySequence::ExactMatch)
                return true;
    }
    return false;
}
} // namespace

ShortcutPriority::ShortcutPriority(QObject *parent) : QObject(parent) {}

// Control+E passes all three tests and yields false; Shift+A stops at the first and Control+C at
// the last, both yielding true.
bool ShortcutPriority::fieldNeeds(const QKeyEvent &event)
{
    if (!(event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return true;
    if (event.key() < Qt::Key_A || event.key() > Qt::Key_Z)
        return true; // Control with arrows, Home, End, Backspace and the like move and delete by words
    for (QKeySequence::StandardKey k : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                        QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll})
        if (event.matches(k))
            return true;
    return false;
}

bool ShortcutPriority::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride || !isTextField(watched))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (fieldNeeds(*key) ||
        !windowHasShortcut(static_cast<QWidget *>(watched), QKeySequence(key->keyCombination())))
        return false;
    // Not taken here, so the shortcut runs.
    event->ignore();
    return true;
}
