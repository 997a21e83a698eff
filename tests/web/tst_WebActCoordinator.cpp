// The in-app browser's decisions without a web engine: stored names of downloads, never replacing an act
// already in the folder, one result at most, and the status line of failures, pages and the slow-site notice.
#include "../intake/CourtTestSupport.h"
#include "TestMain.h"

#include "Deadline.h"
#include "L10n.h"
#include "Lang.h"
#include "WebActCoordinator.h"
#include "WebActView.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Each test makes a coordinator of its own, calls it with the events of a browser (load started,
// page text, download finished) and reads its decisions from the signals caught by QSignalSpy. No
// test needs a network or a real page. Tests that need a path share the temporary folder.
class tst_WebActCoordinator : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A text of exactly `length` UTF-16 units that begins with `inside`. The filler is added six
    // units at a time and the surplus cut off; an `inside` longer than `length` is itself cut.
    static QString pageOf(int length, const QString &inside)
    {
        QString text = inside;
        while (text.size() < length)
            text += u" текст"_s;
        return text.left(length);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set once for the whole run, so the coordinator's messages and the texts looked up here
        // with L() are in the same language.
        Langs::setCurrent(Lang::en);
    }
    // Manual deadlines are a process-wide switch. A check that fails leaves its test function
    // early, so the switch is turned off here as well as in the test.
    void cleanup() { Deadline::setManual(false); }

    void storedName_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString() << u"1700000000_act.pdf"_s;
        QTest::newRow("no extension") << u"ruling"_s << u"1700000000_ruling.pdf"_s;
        // ".pdf" is added only to a name without an extension; one that has its own keeps it, in
        // the case it was written.
        QTest::newRow("own extension") << u"report.docx"_s << u"1700000000_report.docx"_s;
        QTest::newRow("zip") << u"acts.zip"_s << u"1700000000_acts.zip"_s;
        // A name with a path separator is dropped whole and "act.pdf" used in its place, so not
        // even its last part, "passwd", reaches the stored name.
        QTest::newRow("slash") << u"../../etc/passwd"_s << u"1700000000_act.pdf"_s;
        QTest::newRow("backslash") << u"..\\x.pdf"_s << u"1700000000_act.pdf"_s;
        QTest::newRow("dot") << u"."_s << u"1700000000_act.pdf"_s;
        QTest::newRow("dot dot") << u".."_s << u"1700000000_act.pdf"_s;
        QTest::newRow("cyrillic") << u"Определение.PDF"_s << u"1700000000_Определение.PDF"_s;
    }

    void storedName()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, stored);
        // The time is passed in as a number, so the prefix of the stored name can be compared
        // exactly.
        QCOMPARE(WebActCoordinator::storedName(suggested, 1700000000), stored);
    }

    void browserIdentity()
    {
        const QString engine = u"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                               u"QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36"_s;
        // Only the QtWebEngine token goes, together with one space; the rest of the engine's text
        // stays as it was.
        QCOMPARE(WebActView::browserIdentity(engine),
                 u"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                 u"Chrome/102.0.5005.177 Safari/537.36"_s);
    }

    void takenNamesAreKept()
    {
        const QString folder = m_dir.filePath(u"acts"_s);
        QVERIFY(QDir().mkpath(folder));
        // The folder is still empty, so the name comes back unchanged.
        QCOMPARE(WebActCoordinator::freePath(folder, u"1_act.pdf"_s), folder + u"/1_act.pdf"_s);
        for (const QString &name : {u"1_act.pdf"_s, u"1_act-2.pdf"_s}) {
            QFile f(folder + u'/' + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("attached");
        }
        // The plain name and number 2 are taken, so the next is 3, placed before the extension.
        QCOMPARE(WebActCoordinator::freePath(folder, u"1_act.pdf"_s), folder + u"/1_act-3.pdf"_s);
        // The whole name is what counts: "1_act" is free although "1_act.pdf" exists.
        QCOMPARE(WebActCoordinator::freePath(folder, u"1_act"_s), folder + u"/1_act"_s);
        // Choosing a free path must not open or empty the file that holds the wanted name.
        QFile kept(folder + u"/1_act.pdf"_s);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("attached"));
    }

    void onlyTheFirstResult()
    {
        WebActCoordinator c;
        QSignalSpy files(&c, &WebActCoordinator::fileReady);
        QSignalSpy pages(&c, &WebActCoordinator::pageAccepted);
        QSignalSpy wanted(&c, &WebActCoordinator::pageTextWanted);
        const QString path = c.downloadStarted(u"act.pdf"_s, m_dir.path());
        QVERIFY(path.startsWith(m_dir.path() + u'/'));
        // The path is both returned and kept as the destination; the browser's report of a
        // finished download names it again.
        QCOMPARE(c.destination(), path);
        c.downloadFinished(path);
        QVERIFY(c.done());
        // Everything from here on comes after the result: the same download again, a page text
        // that would be accepted by itself (700 units with a case number), and a finished load.
        // None may give a second result.
        c.downloadFinished(path);
        c.pageText(pageOf(700, CourtActs::ruling()));
        c.loadSucceeded();
        QCOMPARE(files.count(), 1);
        QCOMPARE(files.at(0).at(0).toString(), path);
        // A download asked for after the result is not wanted at all.
        QVERIFY(c.downloadStarted(u"other.pdf"_s, m_dir.path()).isEmpty());
        // Lets queued work run first, so that a late signal would be counted by the checks for
        // none.
        QCoreApplication::processEvents();
        QCOMPARE(pages.count(), 0);
        QCOMPARE(wanted.count(), 0);
    }

    void pageText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        const QString act = CourtActs::ruling();
        // The act has to be shorter than 600 units, so that the rows below reach their length by
        // padding and the act's own text is never cut.
        QVERIFY(act.size() < 600);
        // With the next row this fixes the limit: a page is accepted from 601 characters on, and
        // only if it has a case number.
        QTest::newRow("600 with a number") << pageOf(600, act) << false;
        QTest::newRow("601 with a number") << pageOf(601, act) << true;
        QTest::newRow("long without a number") << pageOf(3000, u"Сайт суда. Проверка браузера."_s) << false;
        QTest::newRow("empty") << QString() << false;
        // Combining accents count once: 601 code units, fewer characters.
        QTest::newRow("601 units, 600 characters") << pageOf(599, act) + u"е\u0301"_s << false;
    }

    void pageText()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        WebActCoordinator c;
        QSignalSpy pages(&c, &WebActCoordinator::pageAccepted);
        QSignalSpy status(&c, &WebActCoordinator::status);
        c.pageText(text);
        // The answer may come after the call has returned, so the test waits for either signal;
        // the time limit only ends a hang. The exact counts are checked afterwards.
        QVERIFY(QTest::qWaitFor([&] { return pages.count() + status.count() > 0; }, TestMain::hangGuardMs));
        QCOMPARE(pages.count(), accepted ? 1 : 0);
        QCOMPARE(c.done(), accepted);
        if (accepted) {
            QCOMPARE(pages.at(0).at(0).toString(), text);
        } else {
            QCOMPARE(status.at(0).at(0).toString(), L(u"web.captcha"_s));
            // The flag sent with a status is false for this hint, but true for the failures and
            // the slow-site notice tested below.
            QCOMPARE(status.at(0).at(1).toBool(), false);
        }
    }

    void framesAreAskedForOnce()
    {
        WebActCoordinator c;
        QSignalSpy wanted(&c, &WebActCoordinator::downloadWanted);
        QSignalSpy status(&c, &WebActCoordinator::status);
        const QUrl act(u"https://court.example/act.pdf"_s);
        // Of the three addresses only the https one may be asked for; the script and the local
        // file are passed over.
        c.pageContent(u"short"_s, {act, QUrl(u"javascript:alert(1)"_s), QUrl(u"file:///etc/passwd"_s)});
        // The same address a second time is not asked for again, so the count below stays at one.
        c.pageContent(u"short"_s, {act});
        QCOMPARE(wanted.count(), 1);
        QCOMPARE(wanted.at(0).at(0).toUrl(), act);
        QCOMPARE(status.count(), 2); // the page itself still gets its hint
        const QString path = c.downloadStarted(u"act.pdf"_s, m_dir.path());
        c.downloadFinished(path);
        // A new address, but the result is already out, so even this one is not asked for.
        c.pageContent(QString(), {QUrl(u"https://court.example/other.pdf"_s)});
        QCOMPARE(wanted.count(), 1);
    }

    void failures()
    {
        WebActCoordinator c;
        QSignalSpy status(&c, &WebActCoordinator::status);
        // A load failure passed with true gives no message at all, unlike the next one, passed
        // with false.
        c.loadFailed(u"net::ERR_ABORTED"_s, true);
        QCOMPARE(status.count(), 0);
        c.loadFailed(u"net::ERR_CONNECTION_REFUSED"_s, false);
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).toString(), L(u"web.fail"_s) + u": net::ERR_CONNECTION_REFUSED"_s);
        QCOMPARE(status.at(0).at(1).toBool(), true);
        // Once a result went out, load failures are quiet; a failed download still says so.
        const QString path = c.downloadStarted(QString(), m_dir.path());
        QCOMPARE(status.last().at(0).toString(), L(u"web.downloading"_s));
        c.downloadFinished(path);
        // Empties the spy, so the counts below cover only what happens after the result.
        status.clear();
        c.loadFailed(u"net::ERR_FAILED"_s, false);
        QCOMPARE(status.count(), 0);
        c.downloadFailed(u"Network error"_s);
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(1).toBool(), true);
    }

    void slowSiteAndTimeout()
    {
        // Has to be on before start() and loadStarted(), so that the deadlines they set wait for
        // passAll() and not for real time.
        Deadline::setManual(true);
        WebActCoordinator c;
        QSignalSpy status(&c, &WebActCoordinator::status);
        QSignalSpy stop(&c, &WebActCoordinator::stopWanted);
        c.start();
        c.loadStarted();
        QCOMPARE(status.count(), 0);
        // Two deadlines were pending, the slow-site notice and the timeout, and both pass here at
        // once.
        QCOMPARE(Deadline::passAll(), 2);
        Deadline::setManual(false);
        QCOMPARE(status.count(), 2);
        // The order of the two messages is left open: the texts are gathered first and then each
        // is looked for.
        QStringList texts;
        for (const auto &s : status) {
            texts.append(s.at(0).toString());
            QCOMPARE(s.at(1).toBool(), true);
        }
        QVERIFY(texts.contains(L(u"web.slow"_s)));
        QVERIFY(texts.contains(L(u"web.fail"_s) + u": net::ERR_TIMED_OUT"_s));
        // Two deadlines passed but loading is stopped once, and giving up on the page does not
        // count as a result.
        QCOMPARE(stop.count(), 1);
        QVERIFY(!c.done());
    }
};

PELLANOR_TEST_MAIN(tst_WebActCoordinator, .app = TestMain::App::widgets)
#include "tst_WebActCoordinator.moc"
