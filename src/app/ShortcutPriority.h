#pragma once

#include <QObject>

class QKeyEvent;

// Lets a window's shortcuts through while a text field has focus, for the keys the field takes only as a
// second way to do what another key does (Control+E, the end of the line, is End as well). Typing, moving,
// deleting, copy, cut, paste, undo, redo and select all stay with the field, and so does every key no
// shortcut of the window uses.
class ShortcutPriority : public QObject
{
    Q_OBJECT
public:
    explicit ShortcutPriority(QObject *parent = nullptr);

    // Whether a text field keeps `event` even when a shortcut of its window uses the key.
    static bool fieldNeeds(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
