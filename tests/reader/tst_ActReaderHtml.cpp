// Web pages: the stripping rules, the charset choice, and HTML files on disk.
#include "ActReader.h"
#include "ActReaderFixtures.h"
#include "Cp1251.h"
#include "HtmlText.h"
#include "TestMain.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ActReaderFixtures;

// Most tests hand page bytes straight to ActReader::html() and compare the exact text, line breaks
// included; charset tests also ask HtmlText::chooseEncoding() for the choice behind it. Files on
// disk go through ActReader::text(), where no server can name a charset. Pages built to be costly
// are read in a child process with a memory limit, so running out of memory fails one test and not
// the whole run.
class tst_ActReaderHtml : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    // The expected text is exact, so each row also fixes where no break or space may appear.
    void stripping_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraphs end lines") << "<p>Дело</p><p>Суд</p>"
                                              << "Дело\nСуд\n";
        // A removed script leaves no gap, so a and b join. BR breaks the line, but the end of the
        // page adds no break.
        QTest::newRow("upper-case script and BR") << "a<SCRIPT type=x>var s='<b>';</SCRIPT>b<BR>c"
                                                  << "ab\nc";
        QTest::newRow("script closed in another case") << "a<script>x</SCRIPT>b"
                                                       << "ab";
        QTest::newRow("style, head and noscript")
            << "<head><title>T</title></head><style>p{}</style>x<noscript>enable js</noscript>y"
            << "xy";
        // Cells are parted by a space and rows by a line break. The end of the table follows the
        // end of its row and adds no empty line.
        QTest::newRow("headings, rows, items, tables")
            << "<h2>A</h2><table><tr><td>1</td><td>2</td></tr></table><li>L</li>"
            << "A\n1 2\nL\n";
        QTest::newRow("inline tags join as shown") << "<b>Дело</b>\n<i>№</i> 5<span>0</span>"
                                                   << "Дело № 50";
        QTest::newRow("source line breaks are spaces")
            << "<p>О П Р Е Д Е Л Е\n   Н И Е</p>\n<p>Дело\r\n№ 5</p>"
            << "О П Р Е Д Е Л Е Н И Е\nДело № 5\n";
        // The pre block starts and ends a line of its own, and the break right after its opening
        // tag is not doubled. Inside it, double spaces stay and CR LF becomes a single line feed.
        QTest::newRow("pre keeps its breaks") << "x<pre>\na  b\r\nc</pre>d"
                                              << "x\na  b\nc\nd";
        QTest::newRow("entities")
            << "&laquo;Кедр&raquo; &#171;x&#187; a&nbsp;b&#160;c &quot;q&quot; &lt;&gt; 1&ndash;2&mdash;3"
            << "«Кедр» «x» a b c \"q\" <> 1–2—3";
        QTest::newRow("both forms of a no-break space keep their runs") << "a&nbsp;&nbsp;b&#160;&#xA0;c"
                                                                        << "a  b  c";
        // Entities are decoded in one pass: &amp; gives the ampersand, and the "&lt;" that this
        // forms is not decoded again.
        QTest::newRow("escaped entity stays escaped") << "&amp;lt;"
                                                      << "&lt;";
        // 1044 and x414 are the same letter, and the third reference works without its semicolon.
        // 150 is read as Windows-1252 would, as an en dash. Zero and numbers beyond Unicode's
        // range become U+FFFD.
        QTest::newRow("numeric and named entities") << "&copy; &#1044;&#x414;&#X0434 &#150; &#0; &#99999999;"
                                                    << "© ДДд – \uFFFD \uFFFD";
        // Names are case-sensitive, so &NBSP; is unknown and stays as written.
        QTest::newRow("unknown entities stay") << "&NBSP; &nosuch; & x"
                                               << "&NBSP; &nosuch; & x";
        QTest::newRow("blank runs collapse") << "a \t  b\n \n\n  \nc"
                                             << "a b c";
        // A closing head tag that was never opened is dropped and takes no text with it.
        QTest::newRow("header is no head") << "x<header>top</header>y</head>z"
                                           << "x\ntop\nyz";
        // The header tag ends a head that was left open. Otherwise everything after the title
        // would be lost with the head.
        QTest::newRow("unclosed head before a header")
            << "<head><title>Карточка</title><header>Суд</header><p>Дело</p>"
            << "Суд\nДело\n";
        // </titles> does not close the title and </scripts> does not close the script: comparing
        // only the first letters would end both too early.
        QTest::newRow("end tags by whole names") << "<title>T</titles></title>a<script>x</scripts></script>b"
                                                 << "ab";
        QTest::newRow("head ends where the body starts") << "<head><title>T</title>x<body>Дело"
                                                         << "Дело";
        QTest::newRow("unclosed script runs to the end") << "Дело<script>a<p>b"
                                                         << "Дело";
        QTest::newRow("comments, unclosed too") << "a<!-- <p>b --> c<!-- d"
                                                << "a c";
        QTest::newRow("a quoted > stays inside its tag") << "<a title=\"x>y\">Суд</a>"
                                                         << "Суд";
        // A tag needs a letter after the bracket, so a space or a digit leaves it as text.
        QTest::newRow("a lone < is text") << "1 < 2 <3"
                                          << "1 < 2 <3";
    }
    void stripping()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(ActReader::html(html.toUtf8()), text);
    }

    // The body bytes are Windows-1251 in every row, including those where utf-8 is expected, so a
    // changed choice always shows in the text.
    void charsetChoice_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("serverCharset");
        QTest::addColumn<QString>("encoding");
        const QByteArray body = cp1251(QStringLiteral("<p>Определение</p>"));
        QTest::newRow("meta in the head beats the server")
            << QByteArray("<meta charset=\"Windows-1251\">") + body << "utf-8"
            << "windows-1251";
        QTest::newRow("cp1251 alias")
            << QByteArray("<meta charset=cp1251>") + body << QString() << "windows-1251";
        QTest::newRow("server names 1251") << body << "windows-1251"
                                           << "windows-1251";
        // The server's name only has to contain the known one, in either case.
        QTest::newRow("server names CP1251 loosely") << body << "x-CP1251"
                                                     << "windows-1251";
        QTest::newRow("declared only after 4000 bytes")
            << QByteArray(4000, ' ') + "<meta charset=windows-1251>" + body << QString() << "utf-8";
        // 3988 spaces and the 12 letters of the name end exactly at byte 4000, the last one
        // searched. The bare name counts even outside a meta tag.
        QTest::newRow("declared just inside 4000 bytes")
            << QByteArray(3988, ' ') + "windows-1251" + body << QString() << "windows-1251";
        QTest::newRow("nothing declared") << body << QString() << "utf-8";
    }
    void charsetChoice()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, serverCharset);
        QFETCH(QString, encoding);
        QCOMPARE(HtmlText::chooseEncoding(page, serverCharset), encoding);
        // Checks that the reader really applies the encoding chosen above, not just that the
        // choice is right.
        const QString text = ActReader::html(page, serverCharset);
        if (encoding == u"windows-1251")
            QVERIFY(text.contains(QStringLiteral("Определение")));
        else
            QVERIFY(text.contains(QChar::ReplacementCharacter)); // 1251 bytes are no UTF-8
    }

    void invalid1251FallsBackToUtf8()
    {
        // 0x98 is not Windows-1251, so a page declaring it is read as UTF-8 with replacements.
        const QByteArray page = "<meta charset=windows-1251>" + QString::fromUtf8("Дело").toUtf8() + "\x98";
        // The whole page is read again as UTF-8, so the word comes out intact and only the stray
        // byte turns into U+FFFD.
        QCOMPARE(ActReader::html(page), QStringLiteral("Дело\uFFFD"));
    }

    // The upper-case extension must still lead to the page reader, and the meta tag is the only
    // place where the charset is named.
    void htmlFileWithCharsetOnlyInMeta()
    {
        const QString path =
            write(m_dir.path(), QStringLiteral("act.HTML"), fixture(QStringLiteral("act-1251.html")));
        const ActResult result = ActReader::text(path);
        QVERIFY(result.ok());
        QVERIFY(result.text.contains(QStringLiteral("Дело № А40-12345/2024")));
        QVERIFY(result.text.contains(QStringLiteral("Иванов И. И.")));
        QVERIFY(!result.text.contains(QStringLiteral("не текст")));
        QCOMPARE(result.text.count(QStringLiteral("Карточка дела")), 1); // the title lives in the head
        QVERIFY(!result.text.contains(u'<'));
    }

    // A missing page is reported as a platform error with the system's message, whereas
    // tst_ActReaderImages expects unreadable for a missing image.
    void missingHtmlFileReportsTheSystemError()
    {
        const ActResult result = ActReader::text(m_dir.filePath(QStringLiteral("gone.htm")));
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::platform);
        QVERIFY(!result.error->message().isEmpty());
    }

    // Five megabytes of script must vanish without a trace: the two paragraphs come out as if they
    // were neighbours.
    void hugeScriptIsRemoved()
    {
        const QByteArray page =
            "<p>Дело</p><script>" + QByteArray(5 * 1024 * 1024, 'x') + "</script><p>Суд</p>";
        QCOMPARE(ActReader::html(page), QStringLiteral("Дело\nСуд\n"));
    }

    void hostilePagesReadInBoundedMemory_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("start");
        QTest::newRow("unclosed scripts") << fixture(QStringLiteral("unclosed-script.html")) << "Дело";
        QByteArray headers = "<p>Дело № 5</p>";
        for (int i = 0; i < 20000; ++i)
            headers += "<header><a href=\"/x\">Суд</a></header>\n";
        QTest::newRow("header blocks") << headers << "Дело № 5\nСуд\nСуд";
        // None of the 20000 empty items may put a break or a space before the first word.
        QTest::newRow("unclosed nested lists") << QByteArray("<ol><li>").repeated(20000) + "Дело"
                                               << "Дело";
    }
    void hostilePagesReadInBoundedMemory()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, start);
        // The limit is in megabytes. The text comes back from the child as UTF-8 bytes, and no
        // value comes back when the child fails.
        const auto bytes = inChildWithMemoryLimit(256, [&page] { return ActReader::html(page).toUtf8(); });
        QVERIFY(bytes);
        const QString text = QString::fromUtf8(*bytes);
        QVERIFY2(text.startsWith(start), qPrintable(text.left(80)));
    }
};

PELLANOR_TEST_MAIN(tst_ActReaderHtml, .app = TestMain::App::gui)
#include "tst_ActReaderHtml.moc"
