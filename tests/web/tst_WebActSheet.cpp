// The in-app browser on the real web engine against pages served on 127.0.0.1: a document the page gives out
// is downloaded into the act folder and read by the window's intake controller, a court page's text is taken
// as the act, and short pages, failures, a silent site and cancelling hand nothing over.
#include "../intake/CourtTestSupport.h"
#include "../reader/ActReaderFixtures.h"
#include "TestHome.h"
#include "TestMain.h"

#include "AppPaths.h"
#include "CourtController.h"
#include "Deadline.h"
#include "L10n.h"
#include "Lang.h"
#include "Settings.h"
#include "WebActCoordinator.h"
#include "WebActSheet.h"
#include "WebActView.h"
#include "WebActViewMaker.h"
#include "Workspace.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The body goes in as it is, so callers escape any plain text themselves. The bytes are UTF-8 to
// match the charset the page declares, which the Cyrillic text depends on.
QByteArray html(const QString &body)
{
    return (u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Суд</title></head><body>"_s + body +
            u"</body></html>"_s)
        .toUtf8();
}

// Each non-empty line becomes its own paragraph, so the line breaks of the act survive in the
// page's text. Escaping keeps characters such as < from turning into markup.
QString paragraphs(const QString &text)
{
    QString out;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts))
        out += u"<p>"_s + line.toHtmlEscaped() + u"</p>"_s;
    return out;
}

// The act's text padded with court-site boilerplate to `length` characters.
QString padded(const QString &text, int length)
{
    // The filler is 22 characters long and overshoots, hence the cut at the end: a text of 1990
    // characters grows to 2012 and is cut to 2000. A text already longer than the length is cut as
    // well.
    QString out = text;
    while (out.size() < length)
        out += u" Сведения о ходе дела."_s;
    return out.left(length);
}

} // namespace

// Receives the links the sheet hands to the desktop's browser.
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // Has to stay a slot taking one QUrl: QDesktopServices finds it by the name given to
    // setUrlHandler, not through a checked pointer.
    void open(const QUrl &url) { opened.append(url); }
};

// Every test drives a real sheet through open() and then judges it by the controller's current
// sheet: still web, turned into review, or gone. The servers and their answers are shared by all
// tests, the workspace, controller and sheet are made anew for each.
class tst_WebActSheet : public QObject
{
    Q_OBJECT

    LocalHttpServer m_server;
    QTcpServer m_silent; // accepts and never answers
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<CourtController> m_court;
    // Lent to each sheet by address, so it stands before m_sheet and is destroyed after it. With
    // it the view is the linked engine's own class, which view() relies on.
    WebActViewMaker m_views;
    std::unique_ptr<WebActSheet> m_sheet;

    // Null if the sheet's view is of another class.
    static WebActView *view(WebActSheet *sheet) { return qobject_cast<WebActView *>(sheet->view()); }

    // Sets the controller's web sheet, then builds the widget for the same address and target. The
    // delays go in before the sheet is shown and before the event loop runs again. m_sheet keeps
    // ownership of what is returned.
    WebActSheet *open(const QUrl &url, std::optional<QUuid> target = std::nullopt,
                      WebActCoordinator::Delays delays = {0, 45000, 60000})
    {
        m_court->setSheet(CourtSheet::web(url, target));
        m_sheet = std::make_unique<WebActSheet>(url, target, m_court.get(), nullptr, &m_views);
        m_sheet->coordinator()->setDelays(delays);
        m_sheet->show();
        return m_sheet.get();
    }
    bool isReview() const { return m_court->sheet() && m_court->sheet()->kind() == CourtSheet::Kind::review; }
    QStringList acts() const { return QDir(AppPaths::acts()).entryList(QDir::Files); }

private Q_SLOTS:
    void initTestCase()
    {
        Langs::setCurrent(Lang::en);
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        QVERIFY(m_silent.listen(QHostAddress::LocalHost));
        const QByteArray pdf = ActReaderFixtures::pdfWithText({CourtActs::ruling()});
        QVERIFY(!pdf.isEmpty());
        m_server.answers.insert("/act.pdf", {200, pdf, "application/pdf"});
        // Media types are compared without regard to case, so this has to be handled like
        // application/pdf.
        m_server.answers.insert("/upper", {200, pdf, "Application/PDF"});
        // Neither the type nor the path says that this is a PDF.
        m_server.answers.insert("/blob", {200, pdf, "application/octet-stream"});
        // The OpenDocument body is XML, and the entities toHtmlEscaped() writes (&lt;, &gt;,
        // &amp;, &quot;) are all predefined there, so it serves for XML too.
        QString body;
        for (const QString &line : CourtActs::ruling().split(u'\n', Qt::SkipEmptyParts))
            body += u"<text:p>"_s + line.toHtmlEscaped() + u"</text:p>"_s;
        m_server.answers.insert(
            "/act.odt", {200, ActReaderFixtures::odt(body), "application/vnd.oasis.opendocument.text"});
        m_server.answers.insert("/page", {200, html(u"<a id=\"act\" href=\"/act.pdf\">Определение</a>"_s),
                                          "text/html; charset=utf-8"});
        // The main page stays at /frame and the PDF is requested by the frame inside it.
        m_server.answers.insert(
            "/frame", {200, html(u"<iframe src=\"/act.pdf\"></iframe>"_s), "text/html; charset=utf-8"});
        // 2000 characters are counted before the tags and the escaping are added.
        m_server.answers.insert(
            "/long", {200, html(paragraphs(padded(CourtActs::ruling(), 2000))), "text/html; charset=utf-8"});
        m_server.answers.insert("/check",
                                {200, html(u"<p>Проверка браузера.</p>"_s), "text/html; charset=utf-8"});
        // The path promises a PDF but the answer is a short web page, so the extension alone
        // mustn't decide.
        m_server.answers.insert("/pdf-as-page.pdf",
                                {200, html(u"<p>Проверка браузера.</p>"_s), "text/html; charset=utf-8"});
    }

    void init()
    {
        TestHome::clear();
        clearToast();
        m_workspace = std::make_unique<Workspace>(std::nullopt);
        m_court = std::make_unique<CourtController>(m_workspace.get());
    }

    void cleanup()
    {
        // Deadlines go back to real time even when silentSite() stopped at a failed check.
        Deadline::setManual(false);
        // The sheet goes first, as it holds a pointer to the controller, which in turn holds one
        // to the workspace.
        m_sheet.reset();
        m_court.reset();
        m_workspace.reset();
    }

    void documentIsDownloadedAndRead_data()
    {
        QTest::addColumn<QByteArray>("path");
        // True where the page itself gives no document until its link is clicked.
        QTest::addColumn<bool>("click");
        QTest::newRow("PDF link") << QByteArray("/act.pdf") << false;
        QTest::newRow("type in capitals") << QByteArray("/upper") << false;
        QTest::newRow("octet stream") << QByteArray("/blob") << false;
        QTest::newRow("link clicked on a page") << QByteArray("/page") << true;
        QTest::newRow("PDF in a frame") << QByteArray("/frame") << false;
        QTest::newRow("OpenDocument") << QByteArray("/act.odt") << false;
    }

    void documentIsDownloadedAndRead()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, click);
        // A random target, so finding it in the review proves that it travelled through the sheet
        // and the download.
        const QUuid target = QUuid::createUuid();
        const QUrl url = m_server.url(path);
        WebActSheet *sheet = open(url, target);
        // The event loop hasn't run since open(), so nothing the server sends can have changed the
        // first status yet.
        QCOMPARE(sheet->status(), L(u"web.loading"_s));
        QVERIFY(!sheet->failed());
        if (click) {
            // The spy is in place before the event loop runs, so loadFinished can't slip by. The
            // click waits for it because the link has to exist in the page by then.
            QSignalSpy loaded(view(sheet), &QWebEngineView::loadFinished);
            QVERIFY(loaded.wait(TestMain::hangGuardMs));
            view(sheet)->page()->runJavaScript(u"document.getElementById('act').click()"_s);
        }
        QVERIFY(QTest::qWaitFor([&] { return isReview(); }, TestMain::hangGuardMs));
        // A copy, so the checks below don't depend on the controller keeping this sheet.
        const ActReview review = *m_court->sheet()->actReview();
        QCOMPARE(review.target, target);
        QVERIFY(!review.readError);
        QCOMPARE(review.parsed.number, u"А40-215566/2023"_s);
        QVERIFY(review.attachment);
        // The link is the address the sheet was opened with, not that of the document: in the
        // /page and /frame rows it stays /page or /frame although the file came from /act.pdf.
        QCOMPARE(review.attachment->link, url.toString(QUrl::FullyEncoded));
        QVERIFY(review.attachment->file);
        // The attachment names the one file in the act folder, so nothing partial or doubled is
        // left there.
        QCOMPARE(acts(), QStringList{*review.attachment->file});
        // Only the shape of the name is checked, since the clock runs freely here; the plug-in
        // test fixes the clock and checks the full name.
        QVERIFY(review.attachment->file->contains(u'_'));
        QCOMPARE(m_court->pending().size(), 0);
    }

    void courtPageIsTaken()
    {
        const QUrl url = m_server.url("/long");
        open(url);
        QVERIFY(QTest::qWaitFor([&] { return isReview(); }, TestMain::hangGuardMs));
        const ActReview review = *m_court->sheet()->actReview();
        QCOMPARE(review.parsed.number, u"А40-215566/2023"_s);
        QVERIFY(review.attachment);
        // An act taken from the page's text has the page as its link but no file, and the act
        // folder stays empty.
        QVERIFY(!review.attachment->file);
        QCOMPARE(review.attachment->link, url.toString(QUrl::FullyEncoded));
        QVERIFY(acts().isEmpty());
    }

    void pageWithoutActWaits_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("site check") << QByteArray("/check");
        QTest::newRow(".pdf path sent as a page") << QByteArray("/pdf-as-page.pdf");
    }

    void pageWithoutActWaits()
    {
        QFETCH(QByteArray, path);
        WebActSheet *sheet = open(m_server.url(path));
        // The wait is for the captcha status itself, which the sheet reaches after looking at the
        // page. Checking the act folder and the controller any sooner would prove nothing.
        QVERIFY(
            QTest::qWaitFor([&] { return sheet->status() == L(u"web.captcha"_s); }, TestMain::hangGuardMs));
        QVERIFY(!sheet->failed());
        QVERIFY(m_court->sheet() && m_court->sheet()->kind() == CourtSheet::Kind::web);
        QVERIFY(acts().isEmpty());
    }

    void failedLoadIsShown()
    {
        // Listening on a port the system picks and closing it again gives an address where nothing
        // answers, so the connection is refused at once instead of running into a deadline.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        WebActSheet *sheet = open(QUrl(u"http://127.0.0.1:%1/act.pdf"_s.arg(port)));
        QVERIFY(QTest::qWaitFor([&] { return sheet->failed(); }, TestMain::hangGuardMs));
        // What follows the colon is the engine's own wording, so only the beginning is compared.
        QVERIFY(sheet->status().startsWith(L(u"web.fail"_s) + u": "_s));
        // The engine's error text is shown as plain text, without the markup of its own error page.
        QVERIFY2(!sheet->status().contains(u'<') && !sheet->status().contains(u"jscontent"_s),
                 qPrintable(sheet->status()));
        QVERIFY(m_court->sheet() && m_court->sheet()->kind() == CourtSheet::Kind::web);
    }

    void silentSite()
    {
        // The site never answers: the slow-site notice, then the load is given up.
        Deadline::setManual(true);
        WebActSheet *sheet = open(QUrl(u"http://127.0.0.1:%1/act"_s.arg(m_silent.serverPort())));
        QWebEnginePage *page = view(sheet)->page();
        // Waiting for the page to be really loading matters for the last check: otherwise a load
        // that never began would pass for one that was stopped.
        QVERIFY(QTest::qWaitFor([&] { return Deadline::pending() == 2 && page->isLoading(); },
                                TestMain::hangGuardMs));
        QCOMPARE(sheet->status(), L(u"web.loading"_s));
        QSignalSpy status(sheet->coordinator(), &WebActCoordinator::status);
        QCOMPARE(Deadline::passAll(), 2);
        QCOMPARE(status.count(), 2);
        QCOMPARE(status.at(0).at(0).toString(), L(u"web.slow"_s));
        QCOMPARE(sheet->status(), L(u"web.fail"_s) + u": net::ERR_TIMED_OUT"_s);
        QVERIFY(sheet->failed());
        // The view was told to stop.
        QVERIFY(QTest::qWaitFor([&] { return !page->isLoading(); }, TestMain::hangGuardMs));
        // Giving up is a failure, not an end: the coordinator isn't done and the web sheet stays
        // with the controller.
        QVERIFY(!sheet->coordinator()->done());
        QVERIFY(m_court->sheet() && m_court->sheet()->kind() == CourtSheet::Kind::web);
    }

    void openInBrowserKeepsTheSheet()
    {
        const QUrl url = m_server.url("/check");
        WebActSheet *sheet = open(url);
        LinkCatcher catcher;
        // The handler is a local object, so it is unregistered straight after the click, before
        // any check can leave the function and destroy it.
        QDesktopServices::setUrlHandler(u"http"_s, &catcher, "open");
        sheet->findChild<QPushButton *>(u"openExternally"_s)->click();
        QDesktopServices::unsetUrlHandler(u"http"_s);
        QCOMPARE(catcher.opened, QList<QUrl>{url});
        QVERIFY(m_court->sheet() && m_court->sheet()->kind() == CourtSheet::Kind::web);
        // The label shows the host alone, without the port or the path.
        QCOMPARE(sheet->findChild<QLabel *>(u"webHost"_s)->text(), u"127.0.0.1"_s);
    }

    void escapeCancels()
    {
        WebActSheet *sheet = open(m_server.url("/check"));
        // The window has to be on screen before it can be activated and sent keys.
        QVERIFY(QTest::qWaitForWindowExposed(sheet, TestMain::hangGuardMs));
        sheet->activateWindow();
        // The key goes to a button inside the sheet, so Escape has to work from there and not just
        // on the sheet itself.
        QTest::keyClick(sheet->findChild<QPushButton *>(u"cancel"_s), Qt::Key_Escape);
        QVERIFY(!m_court->sheet());
    }

    void cancelHandsNothingOver()
    {
        WebActSheet *sheet = open(m_server.url("/act.pdf"));
        // Clicked before the event loop runs again, so the download can't have come in yet.
        sheet->findChild<QPushButton *>(u"cancel"_s)->click();
        QVERIFY(!m_court->sheet());
        // Destroying the sheet with its load cut off mustn't bring a sheet back or leave work
        // counted as pending or busy.
        m_sheet.reset();
        QVERIFY(!m_court->sheet());
        QCOMPARE(m_court->pending().size(), 0);
        QCOMPARE(m_court->busy(), 0);
    }
};

// webEngineLinked is set because this test uses the engine's classes directly; the plug-in test
// leaves it out.
PELLANOR_TEST_MAIN(tst_WebActSheet, .app = TestMain::App::widgets, .home = true, .webEngine = true,
                   .webEngineLinked = true)

#include "tst_WebActSheet.moc"
