#pragma once

// The application with real profile windows over a workspace manager of the test's own, whose two online
// profiles are signed in through the real sign-in against the TLS test server, with the session tokens in a
// private Secret Service (ProfileTestBed.h). Modal alerts are answered by AlertAnswer as a user would.

#include "ProfileTestBed.h"
#include "Settings.h"
#include "TestMain.h"

#include "CourtController.h"
#include "MainView.h"
#include "ProfileHost.h"
#include "ProfileSwitcher.h"
#include "VelmoraApp.h"
#include "WindowRoot.h"
#include "WorkspaceWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// Answers the next modal alert with the button of that title and keeps what it said.
class AlertAnswer : public QObject
{
public:
    explicit AlertAnswer(const QString &button) : m_button(button)
    {
        connect(&m_look, &QTimer::timeout, this, &AlertAnswer::look);
        m_look.start(10);
    }

    bool answered = false;
    QString text;
    QString info;
    QStringList buttons;

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        text = box->text();
        info = box->informativeText();
        buttons.clear();
        for (QAbstractButton *b : box->buttons())
            buttons.append(b->text());
        for (QAbstractButton *b : box->buttons())
            if (b->text() == m_button) {
                m_look.stop();
                answered = true;
                b->click();
                return;
            }
    }

    QString m_button;
    QTimer m_look;
};

class ProfileWindowBed
{
public:
    static inline const QString anna = u"anna@example.org"_s;
    static inline const QString boris = u"boris@example.org"_s;

    explicit ProfileWindowBed(TestServer &h) : m_h(h), m_bed(h) {}
    ~ProfileWindowBed() { reset(); }

    // Both profiles signed in, then the application with its first window (on the local database).
    bool start()
    {
        reset();
        m_bed.fresh();
        const auto a = m_bed.signIn(m_h.url(0), anna);
        const auto b = m_bed.signIn(m_h.url(0), boris);
        if (!a || !b)
            return false;
        annaId = a->id();
        borisId = b->id();
        Settings::app().setValue(u"lastProfile"_s, Workspace::localID);
        app = std::make_unique<VelmoraApp>(
            VelmoraApp::Options{m_bed.manager.get(), false, m_bed.actions.get()});
        app->start();
        return ready(app->windows().first()) != nullptr;
    }

    void reset()
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_bed.reset();
    }

    static WindowRoot *ready(WindowRoot *w)
    {
        if (!w || !QTest::qWaitFor([w] { return w->hasContent(); }, TestMain::hangGuardMs))
            return nullptr;
        return w;
    }

    static ProfileHost *host(WindowRoot *w) { return w->findChild<ProfileHost *>(); }
    static ProfileSwitcher *switcher(WindowRoot *w) { return host(w) ? host(w)->switcher() : nullptr; }
    static MainView *view(WindowRoot *w)
    {
        return w->workspaceWindow() ? w->workspaceWindow()->mainView() : nullptr;
    }

    WorkspaceManager &manager() { return *m_bed.manager; }
    ProfileActions &actions() { return *m_bed.actions; }
    static QString lastProfile() { return Settings::app().string(u"lastProfile"_s); }

    std::unique_ptr<VelmoraApp> app;
    QString annaId;
    QString borisId;

private:
    TestServer &m_h;
    ProfileTestBed m_bed;
};

// The base of the profile window tests: the TLS test server once, both profiles signed in and the application
// started afresh before each test function, and all of it closed after.
class ProfileWindowTest : public QObject
{
    Q_OBJECT

protected:
    // First: HOME and XDG_* point into a folder of its own before anything reads them.
    SecretServiceSession m_session{SecretServiceSession::Keyring::unlocked};
    TestServer m_h;
    ProfileWindowBed m_w{m_h};

    WindowRoot *first() { return m_w.app->windows().first(); }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        QVERIFY2(m_session.isValid(), "no session bus with a Secret Service");
        QVERIFY2(m_h.start(&why), qPrintable(why));
    }

    void init() { QVERIFY(m_w.start()); }
    void cleanup() { m_w.reset(); }
};
