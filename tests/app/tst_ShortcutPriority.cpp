#include "ShortcutPriority.h"
#include "TestMain.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// A window's shortcuts while its text field has focus, with the key bindings of an X desktop, where a text
// field also takes Control+E (the end of the line) and Control+A.
class tst_ShortcutPriority : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMainWindow> m_window;
    QLineEdit *m_field = nullptr;
    QAction *m_export = nullptr;
    QAction *m_selectAll = nullptr;

private Q_SLOTS:
    void init()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs an X display");
        m_window = std::make_unique<QMainWindow>();
        QMenu *menu = m_window->menuBar()->addMenu(u"File"_s);
        m_export = menu->addAction(u"Export"_s);
        m_export->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
        m_selectAll = menu->addAction(u"Select every task"_s);
        m_selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
        m_field = new QLineEdit(u"А40-1/2026"_s);
        m_window->setCentralWidget(m_field);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get(), TestMain::hangGuardMs));
        m_field->setFocus();
        QTRY_VERIFY(m_field->hasFocus());
        m_field->setCursorPosition(0);
    }
    void cleanup() { m_window.reset(); }

    void withoutItTheFieldTakesTheKey()
    {
        QSignalSpy triggered(m_export, &QAction::triggered);
        QTest::keyClick(m_field, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(triggered.count(), 0);
        QCOMPARE(m_field->cursorPosition(), m_field->text().size());
    }

    void theWindowsShortcutWins()
    {
        ShortcutPriority priority;
        qApp->installEventFilter(&priority);
        QSignalSpy exported(m_export, &QAction::triggered);
        QSignalSpy selected(m_selectAll, &QAction::triggered);
        QTest::keyClick(m_field, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(exported.count(), 1);
        QCOMPARE(m_field->cursorPosition(), 0);
        // Select all stays the field's, and so do keys no shortcut uses.
        QTest::keyClick(m_field, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(selected.count(), 0);
        QCOMPARE(m_field->selectedText(), m_field->text());
        m_field->setCursorPosition(0);
        QTest::keyClick(m_field, Qt::Key_K, Qt::ControlModifier); // the rest of the line goes
        QCOMPARE(m_field->text(), QString());
        // A disabled command leaves the key to the field.
        m_field->setText(u"abc"_s);
        m_field->setCursorPosition(0);
        m_export->setEnabled(false);
        QTest::keyClick(m_field, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(m_field->cursorPosition(), 3);
    }
};

// The X desktop's key bindings, which the offscreen platform does not have.
PELLANOR_TEST_MAIN(tst_ShortcutPriority, .app = TestMain::App::widgets, .display = true)
#include "tst_ShortcutPriority.moc"
