// The update check against the TLS test server on 127.0.0.1 (its "api/downloads" answer set per test): which
// answers offer a build, at most one request a day, "Later" and a restart, and the banner.
#include "TestHome.h"
#include "TestMain.h"
#include "TestServer.h"

#include "Clock.h"
#include "CloudConfig.h"
#include "L10n.h"
#include "Lang.h"
#include "ProductSite.h"
#include "Settings.h"
#include "UpdateBar.h"
#include "UpdateChecker.h"

#include <QDesktopServices>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

// Receives the links the views hand to the desktop.
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    // Kept in order of arrival. banner() compares the whole list, so a link opened twice would
    // fail it as well as a wrong one.
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by the name "open" given in banner(), so it has to stay a slot
    // with that name and a single QUrl argument.
    void open(const QUrl &url) { opened.append(url); }
};

// One server runs for the whole class, while the settings, the clock and the server's rules are
// set anew by init() before each test and each data row. The tests build their own checkers,
// because the limit on requests lives in the checker and the skipped build in the settings.
class tst_UpdateChecker : public QObject
{
    Q_OBJECT

    TestServer m_tls; // on a self-signed EC certificate of its own
    // A fixed moment in UTC. Tests move the clock relative to it, so the real time of day has no
    // influence on the interval.
    const QDateTime m_now = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

    // The default build 7 lies between the builds used below: 6 is older, 8 and 9 are newer.
    UpdateChecker::Config config(const QString &build = u"7"_s, QStringList arguments = {})
    {
        return {m_tls.url(), build, arguments};
    }
    // A failed QVERIFY here returns from this helper only: the test is marked as failed, but its
    // remaining lines still run.
    void offer(const QJsonObject &downloads) { QVERIFY(m_tls.rule({{u"downloads"_s, downloads}})); }
    // Both values are QJsonValue so that a row can send the wrong JSON type. An undefined version
    // leaves the key out of the entry altogether.
    static QJsonObject forLinux(const QJsonValue &build, const QJsonValue &version = u"2.0"_s)
    {
        QJsonObject entry{{u"build"_s, build}};
        if (!version.isUndefined())
            entry.insert(u"version"_s, version);
        return {{u"linux"_s, entry}};
    }
    // Counts what reached the server, not what the checker reports, so a check that was held back
    // or cut off early shows up as a missing request.
    int downloadRequests()
    {
        int n = 0;
        for (const QJsonValue &r : m_tls.requests())
            n += r.toObject().value(u"path"_s).toString() == u"api/downloads"_s;
        return n;
    }
    // Runs one check to its end.
    static bool checkNow(UpdateChecker &checker)
    {
        // wait() needs a signal that arrives after check() has returned. A check that starts
        // nothing would only run into the time limit, which is why the tests call check() directly
        // where they expect no request.
        QSignalSpy finished(&checker, &UpdateChecker::finished);
        checker.check();
        return finished.wait(TestMain::hangGuardMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Langs::setCurrent(Lang::en);
        QString why;
        QVERIFY2(m_tls.start(&why, u"ec"_s), qPrintable(why));
    }

    // Runs before each data row too, so a skipped build stored by one row of offers() can't hide
    // the offer of the next. The pin is stored after the home is cleared, so that it is in place
    // when a checker is built.
    void init()
    {
        TestHome::clear();
        Clock::setNow(m_now);
        m_tls.reset();
        // The default server's pin, as a sign-in on it leaves it.
        // The server's key pinned, as a sign-in on it leaves it.
        Settings::app().setValue(CloudConfig::pinKey(m_tls.url()), m_tls.certificate()->keyFingerprint);
    }

    // "fault" is a second rule laid over the offer, and an empty object means none. Rows without
    // an offer expect an empty version and build 0.
    void offers_data()
    {
        QTest::addColumn<QJsonObject>("downloads");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("ownBuild");
        QTest::addColumn<int>("skipped"); // 0: none stored
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("build");
        const QJsonObject none;
        QTest::newRow("newer") << forLinux(8) << none << u"7"_s << 0 << true << u"2.0"_s << 8;
        // Only a strictly greater build counts: 7 against 7 offers nothing.
        QTest::newRow("same") << forLinux(7) << none << u"7"_s << 0 << false << QString() << 0;
        QTest::newRow("older") << forLinux(6) << none << u"7"_s << 0 << false << QString() << 0;
        // 99 would beat 7, but it belongs to another platform's entry and must not be picked up.
        QTest::newRow("no entry for the platform") << QJsonObject{{u"mac"_s, QJsonObject{{u"build"_s, 99}}}}
                                                   << none << u"7"_s << 0 << false << QString() << 0;
        QTest::newRow("entry without build") << QJsonObject{{u"linux"_s, QJsonObject{{u"version"_s, u"9"_s}}}}
                                             << none << u"7"_s << 0 << false << QString() << 0;
        // Text is not converted: read as a number, "8" would be newer than 7 and the row would
        // fail.
        QTest::newRow("build as text") << forLinux(u"8"_s) << none << u"7"_s << 0 << false << QString() << 0;
        // Must be refused, not cut down to 8, which would be offered.
        QTest::newRow("build with a fraction")
            << forLinux(8.5) << none << u"7"_s << 0 << false << QString() << 0;
        // The build alone decides; without a usable version the offer stands with an empty text.
        QTest::newRow("no version") << forLinux(8, QJsonValue::Undefined) << none << u"7"_s << 0 << true
                                    << QString() << 8;
        QTest::newRow("version not text") << forLinux(8, 3) << none << u"7"_s << 0 << true << QString() << 8;
        QTest::newRow("skipped build") << forLinux(8) << none << u"7"_s << 8 << false << QString() << 0;
        // The skip holds for the very build stored, so 5 doesn't hide 8.
        QTest::newRow("another build skipped") << forLinux(8) << none << u"7"_s << 5 << true << u"2.0"_s << 8;
        // "1.2" counts as build 0, so even build 1 is newer.
        QTest::newRow("own build not a number")
            << forLinux(1) << none << u"1.2"_s << 0 << true << u"2.0"_s << 1;
        // In this row and the ones below the offer of build 8 stays set, so they pass only if the
        // faulty answer yields nothing by itself.
        QTest::newRow("page instead of JSON")
            << forLinux(8) << QJsonObject{{u"path"_s, u"api/downloads"_s}, {u"nonJson"_s, true}} << u"7"_s
            << 0 << false << QString() << 0;
        // The body breaks off right after the build number. Taking the 8 from the readable part
        // would wrongly make an offer.
        QTest::newRow("broken JSON") << forLinux(8)
                                     << QJsonObject{{u"path"_s, u"api/downloads"_s},
                                                    {u"answer"_s,
                                                     QJsonObject{{u"status"_s, 200},
                                                                 {u"body"_s, u"{\"linux\": {\"build\": 8"_s},
                                                                 {u"contentType"_s, u"application/json"_s}}}}
                                     << u"7"_s << 0 << false << QString() << 0;
        QTest::newRow("array") << forLinux(8)
                               << QJsonObject{{u"path"_s, u"api/downloads"_s},
                                              {u"answer"_s,
                                               QJsonObject{{u"status"_s, 200}, {u"json"_s, QJsonArray{8}}}}}
                               << u"7"_s << 0 << false << QString() << 0;
        QTest::newRow("server error")
            << forLinux(8)
            << QJsonObject{{u"path"_s, u"api/downloads"_s}, {u"answer"_s, QJsonObject{{u"status"_s, 500}}}}
            << u"7"_s << 0 << false << QString() << 0;
    }

    void offers()
    {
        QFETCH(QJsonObject, downloads);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, ownBuild);
        QFETCH(int, skipped);
        QFETCH(bool, offered);
        QFETCH(QString, version);
        QFETCH(int, build);
        offer(downloads);
        if (!fault.isEmpty())
            QVERIFY(m_tls.rule(fault));
        // Stored before the checker is built, as it would be found after a restart.
        if (skipped)
            Settings::app().setValue(UpdateChecker::skipKey, skipped);
        UpdateChecker checker(config(ownBuild));
        QSignalSpy changed(&checker, &UpdateChecker::availableChanged);
        QVERIFY(checkNow(checker));
        QCOMPARE(checker.available().has_value(), offered);
        QCOMPARE(checker.availableText(), version);
        QCOMPARE(checker.build(), build);
        // The signal comes once for an offer and not at all when there was nothing before and
        // nothing after.
        QCOMPARE(changed.count(), offered ? 1 : 0);
        // Bad answers cost one request as well: the check doesn't try again on its own.
        QCOMPARE(downloadRequests(), 1);
    }

    void oncePerDay()
    {
        offer(forLinux(8));
        UpdateChecker checker(config());
        QVERIFY(checkNow(checker));
        // A second window appears: no second request.
        checker.check();
        // The limit itself is still too early: at exactly `interval` seconds nothing is sent, one
        // second later the next request goes out.
        Clock::setNow(m_now.addSecs(UpdateChecker::interval));
        checker.check();
        QCOMPARE(downloadRequests(), 1);
        Clock::setNow(m_now.addSecs(UpdateChecker::interval + 1));
        QVERIFY(checkNow(checker));
        QCOMPARE(downloadRequests(), 2);
    }

    // A failed check uses up the day like a good one: after the 503 the server offers build 8, yet
    // the second check sends nothing and the count stays at 1.
    void failureWaitsADay()
    {
        QVERIFY(
            m_tls.rule({{u"path"_s, u"api/downloads"_s}, {u"answer"_s, QJsonObject{{u"status"_s, 503}}}}));
        UpdateChecker checker(config());
        QVERIFY(checkNow(checker));
        QVERIFY(!checker.available());
        m_tls.clearRules();
        offer(forLinux(8));
        checker.check();
        QCOMPARE(downloadRequests(), 1);
    }

    void demoNeverAsks()
    {
        offer(forLinux(8));
        UpdateChecker checker(config(u"7"_s, {u"Velmora"_s, u"--demo"_s}));
        checker.check();
        checker.check();
        QCOMPARE(downloadRequests(), 0);
        QVERIFY(!checker.available());
    }

    void changedCertificateIsQuiet()
    {
        offer(forLinux(8));
        // Any value other than the server's own fingerprint will do. The check still ends with
        // finished(), but no request gets as far as the server's list, hence the count of 0.
        Settings::app().setValue(CloudConfig::pinKey(m_tls.url()), QString(64, u'A'));
        UpdateChecker checker(config());
        QVERIFY(checkNow(checker));
        QVERIFY(!checker.available());
        QCOMPARE(downloadRequests(), 0);
    }

    void laterSkipsThatBuild()
    {
        offer(forLinux(8));
        {
            UpdateChecker checker(config());
            QVERIFY(checkNow(checker));
            QVERIFY(checker.available());
            // Created after the first check, so the one signal counted comes from skip() and not
            // from the offer.
            QSignalSpy changed(&checker, &UpdateChecker::availableChanged);
            checker.skip();
            QVERIFY(!checker.available());
            QCOMPARE(changed.count(), 1);
            QCOMPARE(Settings::app().number(UpdateChecker::skipKey), std::optional<double>(8));
        }
        // A restart: the same build stays skipped, a later one is offered.
        Settings::app().reload();
        {
            // The clock hasn't moved, yet a new checker may ask at once: the daily limit isn't
            // carried over a restart, only the skipped build is.
            UpdateChecker checker(config());
            QVERIFY(checkNow(checker));
            QVERIFY(!checker.available());
        }
        // 9 is newer than 7 and differs from the stored 8, so the skip no longer applies.
        offer(forLinux(9, u"2.1"_s));
        UpdateChecker checker(config());
        QVERIFY(checkNow(checker));
        QCOMPARE(checker.availableText(), u"2.1"_s);
    }

    // Text that isn't made of digits alone gives 0 as a whole: "7a" is not read as 7, "-3" not as
    // -3, and the blank in " 5" is not trimmed.
    void buildNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        QTest::newRow("plain") << u"42"_s << qint64(42);
        QTest::newRow("dotted") << u"1.2"_s << qint64(0);
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("letters") << u"7a"_s << qint64(0);
        QTest::newRow("signed") << u"-3"_s << qint64(0);
        QTest::newRow("blank around") << u" 5"_s << qint64(0);
    }

    void buildNumber()
    {
        QFETCH(QString, text);
        QFETCH(qint64, number);
        QCOMPARE(UpdateChecker::buildNumber(text), number);
    }

    void banner()
    {
        offer(forLinux(8, u"2.0"_s));
        UpdateChecker checker(config());
        QWidget host;
        QPointer<QWidget> shown;
        int placed = 0;
        // The callback owns the placing: it gets the new bar, or null when there is none to show,
        // and removes the previous one itself. The QPointer turns null with the deletion, so
        // `shown` never dangles.
        UpdateBar::offer(&host, checker, [&](QWidget *bar) {
            ++placed;
            delete shown;
            shown = bar;
            if (bar)
                bar->setParent(&host);
        });
        // offer() calls back at once, with null, before any check has run.
        QCOMPARE(placed, 1); // nothing offered yet
        QVERIFY(!shown);
        QVERIFY(checkNow(checker));
        auto *bar = qobject_cast<UpdateBar *>(shown.data());
        QVERIFY(bar);
        QCOMPARE(bar->text(), L(u"upd.title"_s) + u" — 2.0"_s);

        LinkCatcher catcher;
        // Takes https links away from the real browser for this one click. The handler is removed
        // straight after it, since the catcher is a local object and must not stay registered
        // beyond its life.
        QDesktopServices::setUrlHandler(u"https"_s, &catcher, "open");
        bar->findChild<QPushButton *>(u"updateGet"_s)->click();
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QCOMPARE(catcher.opened, QList<QUrl>{ProductSite::page(u"/download/linux"_s)});
        QVERIFY(ProductSite::address().startsWith(u"https://"_s));
        // -1 is QUrl's answer for an address that names no port.
        QCOMPARE(QUrl(ProductSite::address()).port(), -1);
        QCOMPARE(shown.data(), bar); // "Download" leaves it

        bar->findChild<QPushButton *>(u"updateLater"_s)->click();
        // The bar has to be gone when click() returns; no event loop runs in between.
        QVERIFY(!shown);
        QCOMPARE(Settings::app().number(UpdateChecker::skipKey), std::optional<double>(8));
    }
};

// banner() creates widgets, which need a widgets application.
PELLANOR_TEST_MAIN(tst_UpdateChecker, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_UpdateChecker.moc"
