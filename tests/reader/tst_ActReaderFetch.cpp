// Linked acts against a real HTTP server on 127.0.0.1: what is saved under which name, what is only read,
// statuses, time-outs and size limits.
#include "ActReader.h"
#include "ActReaderFixtures.h"
#include "Clock.h"
#include "Cp1251.h"
#include "DocReader.h"
#include "LocalHttpServer.h"
#include "TestMain.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

using namespace ActReaderFixtures;

namespace {

// The buffer writes straight into bytes, so the array is complete as soon as save() returns. The
// format must be one that Qt can write.
QByteArray encodeImage(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Waits for a fetch on the test's own thread: the continuation stores the result and ends a local
// event loop, which meanwhile also drives the network and any timers the test has started. It
// returns the result whether it holds text or an error, so each test checks ok() itself.
ActResult fetchNow(const QUrl &link, const QString &folder, FetchOptions options = {})
{
    std::optional<ActResult> out;
    QEventLoop loop;
    // A QCoro task starts running as soon as it is made, so a link refused without any network
    // work can be finished before the loop is entered.
    QCoro::Task<ActResult> task = ActReader::fetch(link, folder, options);
    // The continuation holds references to out and loop, so neither may go out of scope while a
    // fetch is still pending.
    auto done = task.then([&](ActResult result) {
        out = std::move(result);
        loop.quit();
    });
    // The loop is the timer's context object: when this function returns first, the timer goes
    // with the loop and cannot fire into a later test.
    QTimer::singleShot(TestMain::hangGuardMs, &loop, &QEventLoop::quit);
    // A quit() sent before exec() is lost, so a result that is already here must skip the loop;
    // entering it would only end with the hang guard.
    if (!out)
        loop.exec();
    // Still empty here means that the guard ended the loop. The process is aborted rather than the
    // test failed, because the pending continuation still refers to this function's locals.
    if (!out)
        qFatal("fetch never finished");
    return *out;
}

// 135 characters long. One copy is enough for a PDF to be accepted, but web pages need more than
// 300 characters, so the page tests repeat it three times to reach 405.
const QString act =
    QStringLiteral("ОПРЕДЕЛЕНИЕ\nДело № А40-12345/2024\nАрбитражный суд города Москвы назначил "
                   "судебное заседание на 15 апреля 2024 года в 10:30, зал № 5012.");

} // namespace

// Each test puts an answer into the shared server under the exact path, runs one or more fetches
// through fetchNow(), then compares the result with what lies in the folder and, where it matters,
// with the requests the server saw. The clock is fixed for the whole class, which makes the time
// prefix of saved names predictable. The server lives as long as the class, while init() clears it
// and gives every test, and every data row, a new empty folder.
class tst_ActReaderFetch : public QObject
{
    Q_OBJECT

private:
    // Answers are looked up by the path as sent, still percent-encoded and with its query. Some
    // tests count requests or expect none, so they rely on the clearing in init().
    LocalHttpServer m_server;
    // Held by pointer so that init() can replace it: assigning a new folder deletes the previous
    // one with its files.
    std::unique_ptr<QTemporaryDir> m_folder;
    // The fixed time in seconds since the epoch. It is the prefix of each saved name, so the
    // literals "1710000000_" in the tests must change together with it.
    const qint64 m_seconds = 1710000000;

    // Sorted by name so that lists compare exactly. Folders and hidden files are not listed.
    QStringList saved() const { return QDir(m_folder->path()).entryList(QDir::Files, QDir::Name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        Clock::setNow(QDateTime::fromSecsSinceEpoch(m_seconds, QTimeZone::utc()));
    }
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_server.clear();
    }
    // Puts the real clock back. The time is set once for the class and no test changes it, so once
    // is enough here too.
    void cleanupTestCase() { Clock::setNow(std::nullopt); }

    // The link ends in .html and the header says text/html, yet the file is expected as .pdf: the
    // bytes decide the type. The name is the last part of the path, percent-decoded, with its old
    // extension and the query dropped, so "%D0%94%D0%B5%D0%BB%D0%BE.html?id=5" becomes "Дело.pdf"
    // after the time prefix.
    void documentIsSavedAndRead()
    {
        // Served as a web page, but the bytes say PDF.
        m_server.answers["/files/%D0%94%D0%B5%D0%BB%D0%BE.html?id=5"] = {200, pdfWithText({act}),
                                                                         "text/html"};
        const ActResult result =
            fetchNow(m_server.url("/files/%D0%94%D0%B5%D0%BB%D0%BE.html?id=5"), m_folder->path());
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->message() : QString()));
        QVERIFY(result.text.contains(QStringLiteral("А40-12345/2024")));
        QCOMPARE(result.file, QDir(m_folder->path()).filePath(QStringLiteral("1710000000_Дело.pdf")));
        QCOMPARE(saved(), QStringList{QStringLiteral("1710000000_Дело.pdf")});

        // value(0) gives an empty array when no request came, so the next check fails instead of
        // the access going out of range.
        const QByteArray head = m_server.requests.value(0);
        QVERIFY(head.startsWith("GET /files/"));
        // The leading line break ties the match to the start of a header line, so the same words
        // inside another header would not count.
        QVERIFY(head.contains("\r\nAccept: text/html,application/pdf,application/xhtml+xml,*/*;q=0.8"));
        QVERIFY(head.contains("\r\nAccept-Language: ru,hy;q=0.9,en;q=0.8"));
        QVERIFY(head.contains("\r\nUser-Agent: Mozilla/5.0 ("));
    }

    // Each row gives a path, the bytes served there and the one name expected in the folder.
    // Column types must match exactly: a bare literal is stored as QString, which suits the name
    // column, while path and body have to be wrapped in QByteArray.
    void savedNames_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name");
        const QByteArray pdf = pdfWithText({act});
        // The root path has no last part to take a name from, so the host stands in for it.
        QTest::newRow("root path takes the host") << QByteArray("/") << pdf << "1710000000_127.0.0.1.pdf";
        // The empty part after the final slash is passed over and the one before it is used.
        QTest::newRow("trailing slash") << QByteArray("/cases/A40-1/") << pdf << "1710000000_A40-1.pdf";
        // The last part decodes to a, slash, b, backslash, c, NUL, d, line feed and ".doc". Each
        // of the four unwanted characters becomes one underscore, and .doc gives way to .pdf
        // because the bytes are a PDF.
        QTest::newRow("separators and NUL are no name parts")
            << QByteArray("/dl/a%2Fb%5Cc%00d%0A.doc") << pdf << "1710000000_a_b_c_d_.pdf";
        // Of the 80 letters 60 remain. The limit counts the name alone, not the time prefix or the
        // extension.
        QTest::newRow("long names are cut to 60 characters")
            << QByteArray("/") + QByteArray(80, 'x') + ".pdf" << pdf
            << "1710000000_" + QString(60, u'x') + ".pdf";
        QTest::newRow("rtf") << QByteArray("/act") << fixture(QStringLiteral("act-1251.rtf"))
                             << "1710000000_act.rtf";
        // A docx is a zip archive too, so neither .bin nor the zip signature settles the name;
        // what the archive holds does.
        QTest::newRow("word") << QByteArray("/act.bin")
                              << docx(
                                     QStringLiteral("<w:p><w:r><w:t>Дело № А40-12345/2024</w:t></w:r></w:p>"))
                              << "1710000000_act.docx";
        QTest::newRow("a linked scan is an image")
            << QByteArray("/scan?id=7") << encodeImage(renderText(act.split(u'\n'), 30), "JPEG")
            << "1710000000_scan.jpg";
        // The link says .zip, but the archive holds an OpenDocument text, so it is saved as .odt.
        // A plain archive keeps .zip, as otherZipArchives() shows.
        QTest::newRow("opendocument in a zip is odt")
            << QByteArray("/act.zip") << odt(QStringLiteral("<text:p>Дело № А40-12345/2024</text:p>"))
            << "1710000000_act.odt";
    }
    // Every row is served with a Content-Disposition header that proposes a name outside the
    // folder. No expected name contains any of it, so names come from the link and the bytes
    // alone.
    void savedNames()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        m_server.answers[path] = {
            200, body, {}, {{"Content-Disposition", "attachment; filename=\"../../evil.pdf\""}}};
        const ActResult result = fetchNow(m_server.url(path), m_folder->path());
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->message() : QString()));
        // Comparing the whole list also proves that no second file, such as a partial download,
        // stays behind.
        QCOMPARE(saved(), QStringList{name});
        QCOMPARE(QFileInfo(result.file).fileName(), name);
        QCOMPARE(QFileInfo(result.file).absolutePath(), QDir(m_folder->path()).absolutePath());
    }

    // The encoded slashes are not path separators in the URL, so the last part is "..%2F..%2Fetc"
    // and turns into "../../etc" only when decoded. The test fixes the prefix, the extension and
    // the folder, but leaves open what the dots become.
    void dotSegmentsStayInsideTheFolder()
    {
        m_server.answers["/a/..%2F..%2Fetc"] = {200, pdfWithText({act}), {}};
        const ActResult result = fetchNow(m_server.url("/a/..%2F..%2Fetc"), m_folder->path());
        QVERIFY(result.ok());
        QCOMPARE(saved().size(), 1);
        const QString name = saved().first();
        QVERIFY(name.startsWith(QStringLiteral("1710000000_")) && name.endsWith(QStringLiteral(".pdf")));
        QVERIFY(!name.contains(u'/'));
        QCOMPARE(QFileInfo(result.file).absolutePath(), QDir(m_folder->path()).absolutePath());
    }

    // Old Word files are read with catdoc, so the test is skipped on machines that lack it. The
    // carriage return in the payload is Word's paragraph mark.
    void word97Payload()
    {
        if (!DocReader::available())
            QSKIP("catdoc is not installed");
        m_server.answers["/act"] = {200, word97(QStringLiteral("Дело № А40-12345/2024\r")), {}};
        const ActResult result = fetchNow(m_server.url("/act"), m_folder->path());
        QVERIFY(result.ok());
        QVERIFY(result.text.contains(QStringLiteral("А40-12345/2024")));
        QCOMPARE(saved(), QStringList{QStringLiteral("1710000000_act.doc")});
    }

    // With the clock standing still, both downloads want the name that is already taken. The first
    // free number is added before the extension, starting at 2, so they become -2 and -3 and the
    // earlier file keeps its bytes.
    void anExistingFileIsNeverReplaced()
    {
        const QByteArray pdf = pdfWithText({act});
        m_server.answers["/act.pdf"] = {200, pdf, {}};
        write(m_folder->path(), QStringLiteral("1710000000_act.pdf"), "attached earlier");
        const ActResult first = fetchNow(m_server.url("/act.pdf"), m_folder->path());
        const ActResult second = fetchNow(m_server.url("/act.pdf"), m_folder->path());
        QVERIFY(first.ok() && second.ok());
        // The numbered names come first because '-' sorts before '.'.
        QCOMPARE(saved(),
                 (QStringList{"1710000000_act-2.pdf", "1710000000_act-3.pdf", "1710000000_act.pdf"}));
        QFile earlier(QDir(m_folder->path()).filePath(QStringLiteral("1710000000_act.pdf")));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("attached earlier"));
    }

    // Every page is expected either to give text (-1) or to fail with the error kind in the last
    // column. The rows cover where the charset is named and the least length that counts as text.
    void webPages_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("error"); // -1: text expected
        const QByteArray page = "<html><body><p>" + act.toUtf8().repeated(3) + "</p></body></html>";
        QTest::newRow("utf-8 page") << page << QByteArray("text/html; charset=utf-8") << -1;
        // The page itself names no charset here, so the header's quoted value is the only clue; in
        // the next row it is the other way round.
        QTest::newRow("1251 named by the server only")
            << cp1251(QString::fromUtf8(page)) << QByteArray("text/html; charset=\"windows-1251\"") << -1;
        QTest::newRow("1251 named in the page only")
            << QByteArray("<meta charset=windows-1251>") + cp1251(QString::fromUtf8(page))
            << QByteArray("text/html") << -1;
        // Characters are counted, not bytes: 300 letters д are 600 bytes in UTF-8 and still too
        // few. One more letter, in the next row, is enough.
        QTest::newRow("300 characters are no text")
            << QString(300, u'д').toUtf8() << QByteArray("text/plain") << int(ActReaderError::Kind::noText);
        QTest::newRow("301 characters are") << QString(301, u'д').toUtf8() << QByteArray("text/plain") << -1;
        QTest::newRow("captcha page") << QByteArray("<html><body><form>Введите код</form></body></html>")
                                      << QByteArray("text/html") << int(ActReaderError::Kind::noText);
    }
    // Web pages are read but never saved, so the folder and result.file stay empty both on success
    // and on failure.
    void webPages()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(int, error);
        m_server.answers["/card"] = {200, body, contentType};
        const ActResult result = fetchNow(m_server.url("/card"), m_folder->path());
        QVERIFY(saved().isEmpty());
        QVERIFY(result.file.isEmpty());
        // The kinds are enum values cast to int, which leaves -1 free to mean that no error is
        // expected.
        if (error >= 0) {
            QVERIFY(!result.ok());
            QCOMPARE(int(result.error->kind()), error);
            return;
        }
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->message() : QString()));
        // The second half is for the row of 301 letters д, which holds no case number.
        QVERIFY(result.text.contains(QStringLiteral("Дело № А40-12345/2024")) ||
                result.text.startsWith(u'д'));
        // Windows-1251 bytes read as UTF-8 would leave replacement characters, so this catches a
        // wrong charset even where the digits survive.
        QVERIFY(!result.text.contains(QChar::ReplacementCharacter));
    }

    void statuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("not found") << 404;
        QTest::newRow("not modified") << 304;
        QTest::newRow("server error") << 500;
        QTest::newRow("forbidden") << 403;
    }
    // Apart from 304, the error statuses come with a complete, readable PDF, which must still not
    // be saved: the status is judged before the bytes.
    void statuses()
    {
        QFETCH(int, status);
        // HTTP allows no body in a 304 answer.
        m_server.answers["/act.pdf"] = {status, status == 304 ? QByteArray() : pdfWithText({act}), {}};
        const ActResult result = fetchNow(m_server.url("/act.pdf"), m_folder->path());
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::http);
        QCOMPARE(result.error->status(), status);
        QVERIFY(saved().isEmpty());
    }

    // The name comes from the link that was asked for, not from the redirect's target: "old.pdf",
    // although the PDF came from /new/act.pdf. Two requests prove that the second address was
    // visited.
    void redirectIsFollowed()
    {
        m_server.answers["/old"] = {302, {}, {}, {{"Location", "/new/act.pdf"}}};
        m_server.answers["/new/act.pdf"] = {200, pdfWithText({act}), {}};
        const ActResult result = fetchNow(m_server.url("/old"), m_folder->path());
        QVERIFY(result.ok());
        QCOMPARE(m_server.requests.size(), 2);
        QCOMPARE(saved(), QStringList{QStringLiteral("1710000000_old.pdf")});
    }

    // The PDF signature is enough to save the file as .pdf, and reading then fails on the rest.
    // The result carries both an error and a file name, so a caller must not take an error to mean
    // that nothing was saved.
    void unreadableDocumentIsKept()
    {
        m_server.answers["/broken.pdf"] = {200, QByteArray("%PDF-1.4\n") + QByteArray(500, '\x01'), {}};
        const ActResult result = fetchNow(m_server.url("/broken.pdf"), m_folder->path());
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::unreadable);
        QCOMPARE(saved(), QStringList{QStringLiteral("1710000000_broken.pdf")});
        QCOMPARE(QFileInfo(result.file).fileName(), QStringLiteral("1710000000_broken.pdf"));
    }

    // An archive that holds only a.txt is neither docx nor odt. It is kept as .zip and reported
    // unreadable.
    void otherZipArchives()
    {
        m_server.answers["/bundle"] = {200, zipArchive({{QStringLiteral("a.txt"), "x"}}), {}};
        const ActResult result = fetchNow(m_server.url("/bundle"), m_folder->path());
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::unreadable);
        QCOMPARE(saved(), QStringList{QStringLiteral("1710000000_bundle.zip")});
    }

    // The server takes the request but sends nothing. The fetch has to give up by itself after 300
    // ms, well before the hang guard in fetchNow() would abort the process.
    void pageThatNeverAnswers()
    {
        m_server.silent.insert("/slow");
        FetchOptions options;
        options.timeout = std::chrono::milliseconds(300);
        const ActResult result = fetchNow(m_server.url("/slow"), m_folder->path(), options);
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::platform);
        QVERIFY(!result.error->message().isEmpty());
        QVERIFY(saved().isEmpty());
    }

    // The reading a download served ran out of time: the download ends when its stop object goes.
    void downloadEndsWhenItsStopGoes()
    {
        m_server.silent.insert("/slow");
        // The QPointer turns null when the object is deleted, which keeps the timer from deleting
        // it twice and later shows that the deletion took place.
        QPointer<QObject> stop = new QObject;
        FetchOptions options;
        options.stop = stop;
        QTimer watch;
        // Waits until the server has seen the request, so the object goes in the middle of the
        // download and not before it began.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (stop && !m_server.requests.isEmpty())
                delete stop.data();
        });
        // A zero interval fires on each pass of the event loop. The timer is started before
        // fetchNow(), whose loop is what drives it.
        watch.start(0);
        const ActResult result = fetchNow(m_server.url("/slow"), m_folder->path(), options);
        QVERIFY(!stop);
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::platform);
        QVERIFY(saved().isEmpty());
    }

    void hostilePageLeavesTheWindowRunning_data()
    {
        QTest::addColumn<QByteArray>("markup");
        QTest::newRow("unclosed scripts") << QByteArray("<script>var a = 1;\n");
        QTest::newRow("header blocks") << QByteArray("<header><a href=\"/\">Суд</a></header>\n");
    }
    // A page of 1 MB of hostile markup is read off the window's thread: with every worker of the pool held,
    // the window's timer keeps firing after the download, and the text comes only once the test lets the
    // workers go.
    void hostilePageLeavesTheWindowRunning()
    {
        QFETCH(QByteArray, markup);
        // The readable text stands before the markup, so an unclosed script cannot swallow it. The
        // script line is 19 bytes long, which gives 55188 copies, or 1048572 bytes.
        const QByteArray page = "<html><body><p>" + act.toUtf8().repeated(3) + "</p>\n" +
                                markup.repeated(1024 * 1024 / markup.size());
        m_server.answers["/hostile"] = {200, page, "text/html; charset=utf-8"};
        QThreadPool *pool = QThreadPool::globalInstance();
        const int workers = pool->maxThreadCount();
        QSemaphore held;
        // One blocking task for each worker leaves no thread free, so page reading queued on this
        // pool has to wait.
        for (int i = 0; i < workers; ++i)
            pool->start([&held] { held.acquire(); });
        // The manager reports a download done after the reader has taken it up.
        bool downloaded = false;
        QMetaObject::Connection done = connect(LinkFetcher::manager(), &QNetworkAccessManager::finished, this,
                                               [&downloaded] { downloaded = true; });
        int ticksAfterDownload = 0;
        bool released = false;
        QTimer tick;
        // Only ticks after the download count, since ticks during it would say nothing about the
        // reading. The workers must be released from here: fetchNow() does not return before the
        // page is read, and the page cannot be read before they are free.
        connect(&tick, &QTimer::timeout, this, [&] {
            if (downloaded)
                ++ticksAfterDownload;
            if (!released && ticksAfterDownload >= 100) {
                released = true;
                held.release(workers);
            }
        });
        tick.start(0);
        const ActResult result = fetchNow(m_server.url("/hostile"), m_folder->path());
        tick.stop();
        // The handler refers to a local variable, and the manager lives on after this test.
        disconnect(done);
        // If the fetch ended without waiting for the pool, the blockers are still held and
        // waitForDone() would hang.
        if (!released)
            held.release(workers);
        // The tasks refer to the local semaphore, so they must have ended before this function
        // returns. For that reason the checks, which return on failure, come after this line.
        pool->waitForDone();
        // Stays false when the page was read on the window's thread, because the fetch then ends
        // before 100 ticks have passed.
        QVERIFY(released);
        QVERIFY(ticksAfterDownload >= 100);
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->message() : QString()));
        QVERIFY(result.text.contains(QStringLiteral("Дело № А40-12345/2024")));
    }

    void oversizedPayloads_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("length announced") << true;
        QTest::newRow("length unknown") << false;
    }
    // The body is 200009 bytes against a limit of 100000. With an announced length the size is
    // known from the header; without one it shows only while the data comes in. Both must end the
    // same way, and unlike a broken document nothing is kept.
    void oversizedPayloads()
    {
        QFETCH(bool, announced);
        LocalHttpServer::Answer answer{
            200, QByteArray("%PDF-1.4\n") + QByteArray(200000, 'x'), {}, {}, !announced};
        m_server.answers["/big.pdf"] = answer;
        FetchOptions options;
        options.maxBytes = 100000;
        const ActResult result = fetchNow(m_server.url("/big.pdf"), m_folder->path(), options);
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::unreadable);
        QVERIFY(saved().isEmpty());
    }

    void refusedConnection()
    {
        // Listening for a moment yields a port number that was free, and closing the socket leaves
        // nobody there to accept the connection.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const ActResult result =
            fetchNow(QUrl(QStringLiteral("http://127.0.0.1:%1/act.pdf").arg(port)), m_folder->path());
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::platform);
    }

    // Each link fails one condition: a scheme other than http or https, a missing host, or no
    // address at all.
    void onlyWebLinks_data()
    {
        QTest::addColumn<QUrl>("link");
        QTest::newRow("local file") << QUrl(QStringLiteral("file:///etc/passwd"));
        QTest::newRow("no host") << QUrl(QStringLiteral("https:///act.pdf"));
        QTest::newRow("ftp") << QUrl(QStringLiteral("ftp://127.0.0.1/act.pdf"));
        QTest::newRow("empty") << QUrl();
    }
    // The empty request list shows that the link was turned down before the server was contacted.
    // The kind is unreadable, not platform, since no system call failed.
    void onlyWebLinks()
    {
        QFETCH(QUrl, link);
        const ActResult result = fetchNow(link, m_folder->path());
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::unreadable);
        QVERIFY(m_server.requests.isEmpty());
    }

    // A plain file is passed as the folder. No file can be created beneath it whatever rights the
    // test runs with, which a write-protected folder would not guarantee for root.
    void folderThatCannotBeWritten()
    {
        m_server.answers["/act.pdf"] = {200, pdfWithText({act}), {}};
        const QString notAFolder = write(m_folder->path(), QStringLiteral("plain-file"), "x");
        const ActResult result = fetchNow(m_server.url("/act.pdf"), notAFolder);
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::platform);
    }
};

PELLANOR_TEST_MAIN(tst_ActReaderFetch, .app = TestMain::App::gui)
#include "tst_ActReaderFetch.moc"
