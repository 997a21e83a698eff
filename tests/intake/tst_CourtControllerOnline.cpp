// Opening an attached act of an online profile whose stored copy is missing: it is fetched from the profile's
// server (the TLS test server on 127.0.0.1) into the act folder and opened, once; without a sign-in, or when
// the server has no such file, the act's link opens instead.
#include "../cloud/Computer.h"
#include "../cloud/SecretServiceSession.h"
#include "Clock.h"
#include "CourtTestSupport.h"
#include "TestMain.h"
#include "TestServer.h"

#include "AppPaths.h"
#include "CloudClient.h"
#include "CourtController.h"
#include "L10n.h"
#include "Toasts.h"
#include "Workspace.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString email = u"anna@example.org"_s;
}

class tst_CourtControllerOnline : public QObject
{
    Q_OBJECT

    // First: HOME and XDG_* point into a folder of its own before anything reads them.
    SecretServiceSession m_session{SecretServiceSession::Keyring::unlocked};
    TestServer m_h;

    static QString storedPath(const QString &name) { return AppPaths::acts() + u'/' + name; }

    static CaseAttachment attachment(const QString &file, std::optional<QString> link)
    {
        CaseAttachment a;
        a.id = QUuid::createUuid();
        a.name = u"Определение.pdf"_s;
        a.file = file;
        a.link = std::move(link);
        a.added = Clock::now();
        return a;
    }

    // The workspace of a profile, signed in or not, and a controller for it.
    struct Window
    {
        std::unique_ptr<Workspace> workspace;
        std::unique_ptr<CourtController> court;
        ScriptedDialogs *dialogs = nullptr;
    };
    Window window(int n, bool signedIn)
    {
        const SavedProfile profile{m_h.url(n), email};
        if (signedIn && !Computer::signIn(profile, m_h.session(email), m_h.fingerprint()))
            return {};
        Window w;
        w.workspace = std::make_unique<Workspace>(profile);
        auto dialogs = std::make_unique<ScriptedDialogs>();
        w.dialogs = dialogs.get();
        w.court = std::make_unique<CourtController>(w.workspace.get(), std::move(dialogs));
        return w;
    }

    QStringList fileRequests() { return m_h.requestLines(u"api/files/"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        QVERIFY2(m_session.isValid(), "no session bus with a Secret Service");
        QVERIFY2(m_h.start(&why), qPrintable(why));
        Langs::setCurrent(Lang::en);
    }

    void init() { m_h.clean(); }

    void missingCopyComesFromTheServer()
    {
        Window w = window(0, true);
        QVERIFY(w.workspace);
        QVERIFY(w.workspace->sync());
        // The engine has its client once the token is read from the keyring, which does not hold the thread.
        QTRY_VERIFY(w.workspace->sync()->client());
        const std::shared_ptr<CloudClient> client = w.workspace->sync()->client();
        QVERIFY(client);
        const QString name = u"12345678_Определение суда №5.pdf"_s;
        const QByteArray bytes = "%PDF-1.4 the court's act";
        QVERIFY(QCoro::waitFor(client->putFile(name, bytes)).ok());
        m_h.clearRequests();
        QVERIFY(!QFile::exists(storedPath(name)));

        const CaseAttachment a = attachment(name, u"https://kad.arbitr.ru/Document/1"_s);
        QCoro::waitFor(w.court->open(a));
        QCOMPARE(w.dialogs->opened, QList<QUrl>{QUrl::fromLocalFile(storedPath(name))});
        QFile stored(storedPath(name));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), bytes);
        QCOMPARE(fileRequests().size(), 1);
        QVERIFY(fileRequests().constFirst().startsWith(u"GET api/files/"_s));

        // The second time the stored copy is there: the server is not asked again.
        QCoro::waitFor(w.court->open(a));
        QCOMPARE(w.dialogs->opened.size(), 2);
        QCOMPARE(w.dialogs->opened.constLast(), QUrl::fromLocalFile(storedPath(name)));
        QCOMPARE(fileRequests().size(), 1);
    }

    void serverWithoutTheFileFallsBackToTheLink()
    {
        Window w = window(0, true);
        QVERIFY(w.workspace);
        QTRY_VERIFY(w.workspace->sync()->client());
        const QString name = u"87654321_gone.pdf"_s;
        QCoro::waitFor(w.court->open(attachment(name, u"https://kad.arbitr.ru/Document/2"_s)));
        QCOMPARE(w.dialogs->opened, QList<QUrl>{QUrl(u"https://kad.arbitr.ru/Document/2"_s)});
        QCOMPARE(fileRequests().size(), 1);
        QVERIFY(!QFile::exists(storedPath(name)));

        // Without a link nothing opens and nothing is said.
        QCoro::waitFor(w.court->open(attachment(name, std::nullopt)));
        QCOMPARE(w.dialogs->opened.size(), 1);
        QCoreApplication::processEvents();
        QVERIFY(Toasts::shared().message().isEmpty());
    }

    void signedOutOpensTheLink()
    {
        Window w = window(1, false);
        QVERIFY(w.workspace->sync());
        QVERIFY(!w.workspace->sync()->client());
        QCoro::waitFor(
            w.court->open(attachment(u"11111111_act.pdf"_s, u"https://kad.arbitr.ru/Document/3"_s)));
        QCOMPARE(w.dialogs->opened, QList<QUrl>{QUrl(u"https://kad.arbitr.ru/Document/3"_s)});
        QVERIFY(fileRequests().isEmpty());
    }

    // A name the act folder would not take is never asked of the server either.
    void refusedNamesAreNotFetched()
    {
        Window w = window(0, true);
        QVERIFY(w.workspace);
        QTRY_VERIFY(w.workspace->sync()->client());
        QVERIFY(
            QCoro::waitFor(w.workspace->sync()->client()->putFile(u"run.desktop"_s, "[Desktop Entry]")).ok());
        m_h.clearRequests();
        QCoro::waitFor(w.court->open(attachment(u"run.desktop"_s, std::nullopt)));
        QVERIFY(w.dialogs->opened.isEmpty());
        QVERIFY(fileRequests().isEmpty());
        QVERIFY(!QFile::exists(storedPath(u"run.desktop"_s)));
        QTRY_COMPARE(Toasts::shared().message(), L(u"act.refused"_s) + u"\nОпределение.pdf"_s);
    }
};

PELLANOR_TEST_MAIN(tst_CourtControllerOnline)
#include "tst_CourtControllerOnline.moc"
