#pragma once

// What the popover and case card tests share: one main window over the local workspace of a manager of the
// test's own, with a real intake controller whose panels and alert are answered by the test, and synthetic
// drags from a file manager.

#include "../intake/CourtTestSupport.h"
#include "../window/WidgetTestHome.h"

#include "AppSection.h"
#include "CaseListView.h"
#include "CourtController.h"
#include "HearingsPage.h"
#include "Icons.h"
#include "MainView.h"
#include "TaskStore.h"
#include "ViewPalette.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <memory>

struct CaseWindow
{
    explicit CaseWindow(WorkspaceManager &manager) : workspace(manager.workspace(Workspace::localID))
    {
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        court = std::make_unique<CourtController>(workspace.get(), std::move(scripted));
        WindowContext context;
        context.workspace = workspace.get();
        context.court = court.get();
        context.manager = &manager;
        view = std::make_unique<MainView>(context, TaskStore::shared());
        view->setSection(AppSection::hearings);
        view->resize(1280, 820);
        view->show();
    }

    bool exposed() { return QTest::qWaitForWindowExposed(view.get()); }
    CaseStore &store() const { return workspace->store(); }
    HearingsPage *page() const { return qobject_cast<HearingsPage *>(view->page(AppSection::hearings)); }

    // Lets the list lay out its rows (it does so in batches).
    void settle() const
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        page()->list()->doItemsLayout();
    }

    std::shared_ptr<Workspace> workspace;
    ScriptedDialogs *dialogs = nullptr;
    std::unique_ptr<CourtController> court;
    std::unique_ptr<MainView> view;
};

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

// main() with the test home in place before the application and the stores look for their folders, and the
// style and palette the application uses.
#define PELLANOR_CASE_WINDOW_TEST_MAIN(TestClass)                                                            \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        static WidgetTestHome home;                                                                          \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        QApplication::setStyle(QStringLiteral("Fusion"));                                                    \
        QApplication::setPalette(ViewPalette::palette());                                                    \
        Icons::install();                                                                                    \
        if (!home.isValid())                                                                                 \
            return 1;                                                                                        \
        TestClass tc;                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
