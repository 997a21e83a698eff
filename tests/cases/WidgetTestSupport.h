#pragma once

// What the widget tests of the cases folder share without a main window: synthetic drags from a file manager,
// layout-free typing, and the application's look.

#include "Icons.h"
#include "ViewPalette.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <optional>

struct DropResult
{
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// A drag from a file manager with Shift held: it proposes a move, as a real one does.
inline DropResult dragAndDrop(QWidget *target, const QPoint &pos, const QList<QUrl> &urls,
                              bool release = true)
{
    QMimeData mime;
    mime.setUrls(urls);
    const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, possible, &mime, Qt::LeftButton, Qt::ShiftModifier);
    enter.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, possible, &mime, Qt::LeftButton, Qt::ShiftModifier);
    move.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(target, &move);
    if (!release)
        return {move.isAccepted(), move.dropAction()};
    QDropEvent drop(QPointF(pos), possible, &mime, Qt::LeftButton, Qt::ShiftModifier);
    drop.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(target, &drop);
    return {drop.isAccepted(), drop.dropAction()};
}

// Each character as a key event of its own: typing that does not depend on a keyboard layout.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The style, palette and icons the application uses.
inline void useApplicationLook()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(ViewPalette::palette());
    Icons::install();
}

// PELLANOR_TEST_MAIN's set-up for tests that need the application's look.
inline std::optional<int> applicationLook(int, char **)
{
    useApplicationLook();
    return std::nullopt;
}
