// The calendar-link and feedback sheet against the TLS test server on 127.0.0.1 and a Secret Service of the
// test's own: links made on a profile's own server and on the default one, what a failure leaves, a link
// the server points elsewhere, and feedback with and without a profile.
#include "../cloud/Computer.h"
#include "../cloud/SecretServiceSession.h"
#include "TestMain.h"
#include "TestServer.h"

#include "CloudError.h"
#include "ExtraSheetModel.h"
#include "ExtraSheetView.h"
#include "Keychain.h"
#include "L10n.h"
#include "Lang.h"
#include "Settings.h"
#include "TaskStore.h"
#include "Toasts.h"
#include "Workspace.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kEmail = u"lawyer@example.org"_s;

} // namespace

// One server and one Secret Service serve all the tests. init() calls clean() on the server before
// each, and signedIn() empties the stored link, so no test may count on what an earlier one left
// behind.
class tst_ExtraSheet : public QObject
{
    Q_OBJECT

    // First: HOME and XDG_* point into a folder of its own before anything reads them.
    SecretServiceSession m_session{SecretServiceSession::Keyring::unlocked};
    // Members are built in order of declaration, so this must stay below m_session, which sets up
    // the environment first; it is also destroyed before it.
    TestServer m_h;
    TestServer &h() { return m_h; }

    // An online profile at `url`, signed in.
    SavedProfile signedIn(const QString &url)
    {
        const SavedProfile profile{url, kEmail};
        // QVERIFY returns without a value when it fails, which a function returning a profile
        // cannot do, so the checks sit in a lambda. A failure marks the test as failed but leaves
        // only the lambda: the profile is returned all the same.
        [&] {
            QVERIFY(Computer::signIn(profile, h().session(kEmail), h().fingerprint()));
            // No link of an earlier test.
            QVERIFY(StoredSecrets::set(ExtraSheetModel::linkAccount(profile.id()), QString()));
        }();
        return profile;
    }
    // The first address is the default server, the second the public one that its links are given
    // under. Names under ".invalid" never resolve, so a test that keeps the default argument
    // cannot reach a real server by mistake.
    ExtraSheetModel::Servers servers(const QString &defaultServer = u"https://default.invalid:8787"_s)
    {
        return {defaultServer, u"https://product.example"_s};
    }
    // Runs the event loop until the request is over. False means that the time ran out, so callers
    // wrap it in QVERIFY.
    static bool idle(const ExtraSheetModel &m)
    {
        return QTest::qWaitFor([&] { return !m.busy(); }, TestMain::hangGuardMs);
    }
    // The stored link has been read from the keychain.
    static bool read(const ExtraSheetModel &m)
    {
        return QTest::qWaitFor([&] { return !m.reading(); }, TestMain::hangGuardMs);
    }
    // A failed read and a missing link both come out as an empty string.
    static QString stored(const Workspace &ws)
    {
        return StoredSecrets::get(ExtraSheetModel::linkAccount(ws.id())).value_or(QString());
    }
    // The path of the account's current calendar link on the server.
    QString serverPath() { return h().account(kEmail).value(u"calendar"_s).toString(); }
    // Asks the server what it received, so the tests do not rely on the sheet's own word.
    QJsonArray feedback() { return h().control("GET", u"/feedback"_s).value(u"feedback"_s).toArray(); }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        // A skip in initTestCase() skips the whole class, so a machine without these services
        // reports no failures.
        if (!m_session.isValid())
            QSKIP("no session bus with a Secret Service");
        if (!h().start(&why))
            QSKIP(qPrintable(why));
        Langs::setCurrent(Lang::en);
    }

    void init()
    {
        h().clean();
        Langs::setCurrent(Lang::en);
        // The shared toasts outlive each test; a thank-you left from an earlier one would satisfy
        // the wait in feedbackWithoutProfile() too soon.
        Toasts::shared().expire(Toasts::shared().message());
    }

    void localDatabaseHasNoLink()
    {
        Workspace ws(std::nullopt);
        ExtraSheetView view(ExtraSheet::calendar, ws, nullptr, servers());
        view.show();
        QVERIFY(!view.model()->online());
        QCOMPARE(view.findChild<QLabel *>(u"calendarOnline"_s)->text(), L(u"cal.online"_s));
        // findChild() finds hidden widgets too, so these checks mean that the widgets were not
        // created at all, unlike the hidden ones in linkOnOwnServer().
        QVERIFY(!view.findChild<QLineEdit *>(u"calendarLink"_s));
        QVERIFY(!view.findChild<QPushButton *>(u"calendarCopy"_s));
        QVERIFY(!view.findChild<QPushButton *>(u"calendarMake"_s));
        QCOMPARE(view.findChildren<QPushButton *>().size(), 1);
        QCOMPARE(view.findChild<QPushButton *>(u"extraClose"_s)->text(), L(u"close"_s));
    }

    void linkOnOwnServer()
    {
        const QString url = h().url(0);
        Workspace ws(signedIn(url));
        // The default server here is another address than the profile's, so the link must begin
        // with the profile's own.
        ExtraSheetView view(ExtraSheet::calendar, ws, nullptr, servers());
        view.show();
        auto *make = view.findChild<QPushButton *>(u"calendarMake"_s);
        auto *field = view.findChild<QLineEdit *>(u"calendarLink"_s);
        QCOMPARE(make->text(), L(u"cal.create"_s));
        // The field and the copy button exist from the start but stay hidden until there is a
        // link.
        QVERIFY(!field->isVisible());
        QVERIFY(!view.findChild<QPushButton *>(u"calendarCopy"_s)->isVisible());

        make->click();
        QVERIFY(idle(*view.model()));
        const QString first = view.model()->link();
        QCOMPARE(first, url + serverPath());
        QCOMPARE(field->text(), first);
        QVERIFY(field->isVisible() && field->isReadOnly());
        // The link goes to the keychain as well as the field, since it has to be there when the
        // sheet is opened again.
        QCOMPARE(stored(ws), first);
        QCOMPARE(make->text(), L(u"cal.reset"_s));
        QVERIFY(!view.model()->note());
        // Nothing of it in the plain settings.
        for (const QString &key : Settings::app().keys())
            QVERIFY(!Settings::app().value(key).toVariant().toString().contains(serverPath()));

        // The same button now replaces the link: the new one must differ from the first and take
        // its place in the keychain.
        make->click();
        QVERIFY(idle(*view.model()));
        QVERIFY(view.model()->link() != first);
        QCOMPARE(stored(ws), view.model()->link());

        view.findChild<QPushButton *>(u"calendarCopy"_s)->click();
        QCOMPARE(QApplication::clipboard()->text(), view.model()->link());
        QCOMPARE(view.findChild<QLabel *>(u"extraNote"_s)->text(), L(u"cal.copied"_s));

        // Opened again: the stored link, no note.
        ExtraSheetView again(ExtraSheet::calendar, ws, nullptr, servers());
        // The stored link is read asynchronously after the model is made, so link() has its value
        // only once reading() is false.
        QVERIFY(read(*again.model()));
        QCOMPARE(again.model()->link(), view.model()->link());
        QVERIFY(!again.model()->note());
    }

    void linkOnDefaultServer()
    {
        const QString url = h().url(0);
        Workspace ws(signedIn(url));
        // The profile's server is also the default one here, so the link takes the public address
        // in place of the server's own; only the path comes from the server.
        ExtraSheetModel model(ExtraSheet::calendar, ws, servers(url));
        // Runs an event loop until the coroutine has ended, so the result can be read on the next
        // line.
        QCoro::waitFor(model.makeLink());
        QCOMPARE(model.link(), u"https://product.example"_s + serverPath());
    }

    void failureKeepsTheLink_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("note");
        QTest::newRow("session ended")
            << QJsonObject{{u"path"_s, u"api/calendar"_s}, {u"error"_s, u"session_expired"_s}}
            << CloudError::server(u"session_expired"_s).message();
        // The request succeeds with status 200 but brings no path, which counts as a failed
        // answer.
        QTest::newRow("no path") << QJsonObject{{u"path"_s, u"api/calendar"_s},
                                                {u"answer"_s,
                                                 QJsonObject{{u"status"_s, 200},
                                                             {u"json"_s, QJsonObject{{u"ok"_s, true}}}}}}
                                 << CloudError::http(0).message();
        // Put straight after the base, the "@" would turn the server's address into user info and
        // make evil.example the host. The answer is refused with the same note as one without a
        // path.
        QTest::newRow("another host")
            << QJsonObject{{u"path"_s, u"api/calendar"_s},
                           {u"answer"_s,
                            QJsonObject{{u"status"_s, 200},
                                        {u"json"_s, QJsonObject{{u"path"_s, u"@evil.example/x"_s}}}}}}
            << CloudError::http(0).message();
        // The JSON breaks off in the middle. The empty note means that the wording is left open:
        // the test then asks only that there is some note.
        QTest::newRow("broken answer")
            << QJsonObject{{u"path"_s, u"api/calendar"_s},
                           {u"answer"_s, QJsonObject{{u"status"_s, 200},
                                                     {u"body"_s, u"{\"path\": "_s},
                                                     {u"contentType"_s, u"application/json"_s}}}}
            << QString();
    }

    void failureKeepsTheLink()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, note);
        Workspace ws(signedIn(h().url(0)));
        const QString earlier = h().url(0) + u"/cal/earlier.ics"_s;
        // Stored before the model is made, because the model reads the keychain by itself from the
        // start.
        QVERIFY(StoredSecrets::set(ExtraSheetModel::linkAccount(ws.id()), earlier));
        h().rule(fault);
        ExtraSheetModel model(ExtraSheet::calendar, ws, servers());
        // The earlier link must be loaded before the failing request, or the checks after it could
        // not tell a kept link from one that was never read.
        QVERIFY(read(model));
        QCOMPARE(model.link(), earlier);
        QCoro::waitFor(model.makeLink());
        QVERIFY(model.note());
        if (!note.isEmpty())
            QCOMPARE(*model.note(), note);
        QVERIFY(!model.note()->isEmpty());
        // The link must survive in both places, in the model and in the keychain, so that the user
        // still has the one that worked.
        QCOMPARE(model.link(), earlier);
        QCOMPARE(stored(ws), earlier);
        // A failure must end the busy state too, or the sheet would go on waiting.
        QVERIFY(!model.busy());
    }

    void linkArrivesAfterClosing()
    {
        Workspace ws(signedIn(h().url(0)));
        // The server keeps this request back until release(), which gives the test a sure moment
        // to delete the view while the answer is still to come.
        h().hold(u"calendar"_s, u"POST"_s, u"api/calendar"_s);
        // Made with new, so that the test can delete it in the middle of the request; the
        // workspace stays alive to the end.
        auto *view = new ExtraSheetView(ExtraSheet::calendar, ws, nullptr, servers());
        view->findChild<QPushButton *>(u"calendarMake"_s)->click();
        QVERIFY(h().waitHeld(u"calendar"_s));
        delete view;
        h().release(u"calendar"_s);
        // There is no model left to ask, so the keychain is polled. The link must be stored even
        // though nothing shows it any more.
        QVERIFY(QTest::qWaitFor([&] { return !stored(ws).isEmpty(); }, TestMain::hangGuardMs));
        QCOMPARE(stored(ws), h().url(0) + serverPath());
    }

    void joinLink_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("link"); // empty: refused
        QTest::newRow("product") << u"https://product.example"_s << u"/cal/a.ics"_s
                                 << u"https://product.example/cal/a.ics"_s;
        QTest::newRow("port kept") << u"https://10.0.0.5:8787"_s << u"/cal/a.ics"_s
                                   << u"https://10.0.0.5:8787/cal/a.ics"_s;
        // The path is added to the base and not resolved against it as a relative URL, which would
        // drop "/sub".
        QTest::newRow("server under a path")
            << u"https://h.example/sub"_s << u"/cal/a.ics"_s << u"https://h.example/sub/cal/a.ics"_s;
        // The slash that ends the base and the one that begins the path become one.
        QTest::newRow("closing slash")
            << u"https://h.example/"_s << u"/cal/a.ics"_s << u"https://h.example/cal/a.ics"_s;
        QTest::newRow("user info") << u"https://product.example"_s << u"@evil.example/x"_s << QString();
        // Begins with a slash like a good path, but two slashes introduce a host, so one leading
        // slash is not proof enough.
        QTest::newRow("other host") << u"https://product.example"_s << u"//evil.example/x"_s << QString();
        QTest::newRow("full address")
            << u"https://product.example"_s << u"https://evil.example/x"_s << QString();
        QTest::newRow("port") << u"https://product.example"_s << u":9/x"_s << QString();
        // Joined as text this would lengthen the host name to "product.example.evil.example".
        QTest::newRow("host suffix") << u"https://product.example"_s << u".evil.example/x"_s << QString();
        QTest::newRow("empty") << u"https://product.example"_s << QString() << QString();
    }

    void joinLink()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, link);
        // A refusal is an empty optional; turning it into an empty string lets one column hold
        // both kinds of result.
        QCOMPARE(ExtraSheetModel::joinLink(base, path).value_or(QString()), link);
    }

    void sendNeedsThreeCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        // White space at the ends does not count: five characters are typed, two are left.
        QTest::newRow("two letters and spaces") << u"ab   "_s << false;
        QTest::newRow("three letters") << u"abc"_s << true;
        // Without its ends the text is "a b", and the space inside counts, which makes three.
        QTest::newRow("spread over lines") << u"\n a b\n"_s << true;
        QTest::newRow("only white space") << u" \n\t "_s << false;
        // Each pair is a letter and a combining accent: four code units but two characters as the
        // reader sees them, so a plain length would wrongly enable the button.
        QTest::newRow("accented pairs") << u"e\u0301e\u0301"_s << false;
        QTest::newRow("cyrillic") << u"  идея "_s << true;
    }

    void sendNeedsThreeCharacters()
    {
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        Workspace ws(std::nullopt);
        ExtraSheetView view(ExtraSheet::feedback, ws, nullptr, servers());
        auto *send = view.findChild<QPushButton *>(u"feedbackSend"_s);
        QVERIFY(!send->isEnabled());
        view.findChild<QPlainTextEdit *>(u"feedbackText"_s)->setPlainText(text);
        // Read straight after the text is set: the button must follow each change at once, without
        // waiting for the event loop.
        QCOMPARE(send->isEnabled(), enabled);
    }

    void feedbackWithoutProfile()
    {
        const QString url = h().url(0);
        // Without a profile there is no sign-in to record the test server's fingerprint, so the
        // test stores it under the key for this address before anything connects.
        Settings::app().setValue(CloudConfig::pinKey(url), h().fingerprint());
        Workspace ws(std::nullopt);
        ExtraSheetView view(ExtraSheet::feedback, ws, nullptr, servers(url));
        view.show();
        // Set up before the click, so that the closing of the sheet cannot be missed.
        QSignalSpy finished(&view, &QDialog::finished);
        QCOMPARE(view.findChild<QLineEdit *>(u"feedbackEmail"_s)->text(), QString());
        view.findChild<QPlainTextEdit *>(u"feedbackText"_s)->setPlainText(u"  Add a week view.\n"_s);
        view.findChild<QPushButton *>(u"feedbackSend"_s)->click();
        QVERIFY(finished.wait(TestMain::hangGuardMs));
        const QJsonArray sent = feedback();
        QCOMPARE(sent.size(), 1);
        const QJsonObject one = sent.at(0).toObject();
        // The spaces in front and the line break at the end are gone: the text is trimmed before
        // it is sent.
        QCOMPARE(one.value(u"text"_s).toString(), u"Add a week view."_s);
        // With no profile and nothing typed, the address is sent empty; feedback does not require
        // one.
        QCOMPARE(one.value(u"email"_s).toString(), QString());
        QVERIFY(one.value(u"app"_s).toString().startsWith(u"linux "_s));
        QCOMPARE(one.value(u"lang"_s).toString(), u"en"_s);
        // The sheet has closed, so the thanks appear as a toast. Toasts are shown from the event
        // loop, hence the wait.
        QVERIFY(QTest::qWaitFor([] { return Toasts::shared().message() == L(u"fb.thanks"_s); },
                                TestMain::hangGuardMs));
        // No session went with it.
        for (const QJsonValue &r : h().requests())
            QVERIFY(r.toObject().value(u"authorization"_s).isNull());
    }

    void feedbackFailureKeepsTheText()
    {
        const QString url = h().url(0);
        Settings::app().setValue(CloudConfig::pinKey(url), h().fingerprint());
        // The closing slash makes the profile's address differ in spelling from the default
        // server's, though both lead to the same server.
        Workspace ws(signedIn(url + u'/'));
        // Only the feedback request is answered with status 500; the rule names its path.
        h().rule({{u"path"_s, u"api/feedback"_s}, {u"answer"_s, QJsonObject{{u"status"_s, 500}}}});
        ExtraSheetView view(ExtraSheet::feedback, ws, nullptr, servers(url));
        view.show();
        auto *email = view.findChild<QLineEdit *>(u"feedbackEmail"_s);
        // With a profile the address field is filled in from the start, unlike in the test above.
        QCOMPARE(email->text(), kEmail);
        view.findChild<QPlainTextEdit *>(u"feedbackText"_s)->setPlainText(u"Export to PDF"_s);
        view.findChild<QPushButton *>(u"feedbackSend"_s)->click();
        QVERIFY(idle(*view.model()));
        QCOMPARE(view.model()->note(), std::optional<QString>(L(u"fb.fail"_s)));
        // On success the sheet closes; after a failure it must stay, since closing it would lose
        // the text.
        QVERIFY(view.isVisible());
        QCOMPARE(view.findChild<QPlainTextEdit *>(u"feedbackText"_s)->toPlainText(), u"Export to PDF"_s);
        // The button is enabled again, so the same text can be sent once more.
        QVERIFY(view.findChild<QPushButton *>(u"feedbackSend"_s)->isEnabled());
        // The faulted request left nothing on the server, so sending again would not make a second
        // copy.
        QVERIFY(feedback().isEmpty());
    }
};

// The sheets are widgets and the clipboard is used, so these tests need a QApplication.
PELLANOR_TEST_MAIN(tst_ExtraSheet, .app = TestMain::App::widgets)
#include "tst_ExtraSheet.moc"
