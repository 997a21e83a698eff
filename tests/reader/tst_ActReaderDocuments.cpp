// Word, OpenDocument, Word 97, web archives and files of unknown kind; archives that try to exhaust memory
// and files that are not what their names say.
#include "ActReader.h"
#include "ActReaderFixtures.h"
#include "Deadline.h"
#include "DocReader.h"
#include "TestMain.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

using namespace ActReaderFixtures;
using namespace Qt::Literals::StringLiterals;

namespace {

// Each paragraph holds one trap for the reader: a tab stop definition that is not a tab, a number
// split over two runs, a table, a line break, a frame stored twice for newer and older programs, a
// moved passage, and deleted text beside a field instruction. A change here needs the matching
// change in docxText.
const char *const docxAct =
    R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr><w:r><w:t>ОПРЕДЕЛЕНИЕ</w:t></w:r></w:p>
<w:p><w:r><w:t xml:space="preserve">Дело № </w:t></w:r><w:r><w:t>А40-12345/2024</w:t></w:r></w:p>
<w:p><w:r><w:t>г. Москва</w:t><w:tab/><w:t>12 марта 2024 года</w:t></w:r></w:p>
<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Судья</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>Иванов И. И.</w:t></w:r></w:p></w:tc></w:tr></w:tbl>
<w:p><w:r><w:t>Վարչական գործ</w:t><w:br/><w:t>ՎԴ/1234/05/24</w:t></w:r></w:p>
<w:p><w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wps:txbx><w:txbxContent><w:p><w:r><w:t>В рамке</w:t></w:r></w:p></w:txbxContent></wps:txbx></w:drawing></mc:Choice><mc:Fallback><w:pict><w:txbxContent><w:p><w:r><w:t>В рамке</w:t></w:r></w:p></w:txbxContent></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>
<w:p><w:moveFrom><w:r><w:t>перенесено</w:t></w:r></w:moveFrom><w:moveTo><w:r><w:t>перенесено</w:t></w:r></w:moveTo></w:p>
<w:p><w:r><w:delText>удалено</w:delText><w:instrText> PAGE </w:instrText><w:t>конец</w:t><w:noBreakHyphen/><w:t>1</w:t></w:r></w:p>)";

// Table cells come out on lines of their own. The frame appears once, and the empty line after it
// is the end of the paragraph that holds the frame. Moved text is kept only at its new place,
// deleted text and the PAGE instruction are gone, and the non-breaking hyphen becomes a plain one.
const char *const docxText =
    "ОПРЕДЕЛЕНИЕ\nДело № А40-12345/2024\nг. Москва\t12 марта 2024 года\nСудья\nИванов И. И.\n"
    "Վարչական գործ\nՎԴ/1234/05/24\nВ рамке\n\nперенесено\nконец-1\n";

// The white space here is deliberate. Literal runs of blanks and the line break inside a paragraph
// must collapse, while text:s elements stand for spaces that must survive. The tracked deletion,
// the note's citation number and the annotation are there to be left out.
const char *const odtAct =
    R"(<text:tracked-changes><text:changed-region><text:deletion><text:p>удалено</text:p></text:deletion></text:changed-region></text:tracked-changes>
<text:h text:outline-level="1">ОПРЕДЕЛЕНИЕ</text:h>
<text:p>Дело<text:s/>№<text:s text:c="3"/>А40-12345/2024</text:p>
<text:p>  г. Москва  <text:tab/>12 марта
2024 года</text:p>
<text:p>Суд<text:note text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>сноска</text:p></text:note-body></text:note> решил<office:annotation><dc:creator>X</dc:creator><text:p>комментарий</text:p></office:annotation></text:p>
<table:table><table:table-row><table:table-cell><text:p>Судья</text:p></table:table-cell><table:table-cell><text:p>Иванов И. И.</text:p></table:table-cell></table:table-row></table:table>
<text:p>Վարչական գործ<text:line-break/>ՎԴ/1234/05/24</text:p>)";

// The element with a count of 3 gives three spaces before the case number. The blanks around the
// city disappear next to the paragraph start and the tab, and the break before "2024" becomes one
// space. The footnote's text moves from the middle of its sentence to the end of the document.
const char *const odtText =
    "ОПРЕДЕЛЕНИЕ\nДело №   А40-12345/2024\nг. Москва\t12 марта 2024 года\nСуд решил\nСудья\n"
    "Иванов И. И.\nՎարչական գործ\nՎԴ/1234/05/24\nсноска\n";

// The fixed seed gives the same bytes on every run, so a failure can be repeated. A shorter result
// is the beginning of a longer one.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(42);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

} // namespace

class tst_ActReaderDocuments : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests and removed with the test object. A name used again replaces the earlier
    // file, because write() truncates.
    QTemporaryDir m_dir;

    // Goes through a real file instead of handing over bytes, so that the name's extension takes
    // part in the choice of reader, as it does in production use of a path.
    ActResult read(const QString &name, const QByteArray &bytes)
    {
        return ActReader::text(write(m_dir.path(), name, bytes));
    }

private Q_SLOTS:
    void wordDocument()
    {
        const ActResult result = read(QStringLiteral("act.docx"), docx(QString::fromUtf8(docxAct)));
        QVERIFY(result.ok());
        QCOMPARE(result.text, QString::fromUtf8(docxText));
    }

    void wordDocumentWithItsMainPartElsewhere()
    {
        // The target is absolute and the archive has no word/document.xml, so the text can be
        // found only by following the relationship. The archive has no content types part either,
        // and must still be read.
        const QByteArray rels =
            R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="r" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/word/main.xml"/></Relationships>)";
        const QByteArray main =
            R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r><w:t>Решение</w:t></w:r></w:p></w:body></w:document>)";
        const ActResult result = read(
            QStringLiteral("main.docx"),
            zipArchive({{QStringLiteral("_rels/.rels"), rels}, {QStringLiteral("word/main.xml"), main}}));
        QVERIFY(result.ok());
        QCOMPARE(result.text, QStringLiteral("Решение\n"));
    }

    void openDocumentText()
    {
        const ActResult result = read(QStringLiteral("act.odt"), odt(QString::fromUtf8(odtAct)));
        QVERIFY(result.ok());
        QCOMPARE(result.text, QString::fromUtf8(odtText));
    }

    void contentDecidesBetweenWordAndOpenDocument()
    {
        // A downloaded OpenDocument once saved as ".docx", or the other way round, still reads.
        const ActResult odtAsDocx = read(QStringLiteral("swapped.docx"), odt(QString::fromUtf8(odtAct)));
        QVERIFY(odtAsDocx.ok());
        QCOMPARE(odtAsDocx.text, QString::fromUtf8(odtText));
        const ActResult docxAsOdt = read(QStringLiteral("swapped.odt"), docx(QString::fromUtf8(docxAct)));
        QVERIFY(docxAsOdt.ok());
        QCOMPARE(docxAsOdt.text, QString::fromUtf8(docxText));
    }

    // This slot hides the fixture function of the same name inside the class, which is why the
    // calls to that function are qualified with their namespace.
    void word97()
    {
        if (!DocReader::available())
            QSKIP("catdoc is not installed");
        const QString path =
            write(m_dir.path(), QStringLiteral("act.doc"),
                  ActReaderFixtures::word97(QStringLiteral("ОПРЕДЕЛЕНИЕ\rДело № А40-12345/2024\r"
                                                           "Վարչական գործ թիվ ՎԴ/1234/05/24\r")));
        // On a worker thread, as the intake reads files: the tool runs without an event loop there.
        const ActResult result = QtConcurrent::run([path] { return ActReader::text(path); }).result();
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->message() : QString()));
        // Checks for passages instead of the whole text, which leaves the external tool free in
        // its other spacing. The "\r" that ends a Word paragraph must arrive as "\n".
        QVERIFY(result.text.contains(QStringLiteral("ОПРЕДЕЛЕНИЕ\nДело № А40-12345/2024\n")));
        QVERIFY(result.text.contains(QStringLiteral("Վարչական գործ թիվ ՎԴ/1234/05/24")));
    }

    void word97NameIsNeverTakenForAnOption()
    {
        if (!DocReader::available())
            QSKIP("catdoc is not installed");
        // The name has to reach the reader as a bare "-d.doc", without a folder in front, so the
        // test makes the file's folder the current one. A full path would begin with a slash and
        // prove nothing.
        QTemporaryDir dir;
        write(dir.path(), QStringLiteral("-d.doc"), ActReaderFixtures::word97(QStringLiteral("Суд решил\r")));
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const ActResult result = ActReader::text(QStringLiteral("-d.doc"));
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // the later tests in a folder that is about to be removed.
        QDir::setCurrent(before);
        QVERIFY(result.ok());
        QVERIFY(result.text.contains(QStringLiteral("Суд решил")));
    }

    // A converter that never ends is stopped at the reading's time limit, and the act is unreadable: the
    // worker is not held for good.
    void word97ToolThatNeverEndsIsStopped()
    {
        QTemporaryDir bin;
        const QString tool =
            write(bin.path(), QStringLiteral("catdoc"), "#!/bin/sh\nexec tail -f /dev/null\n");
        // A file written by write() is not executable by default, and without this permission the
        // tool could not be started at all.
        QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // The folder goes in front so that this catdoc is found first. The old value stays behind
        // it because the script itself still needs tail.
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        // With deadlines under manual control the test decides when the time limit passes, instead
        // of waiting for it.
        Deadline::setManual(true);
        // A guard, since any failing check below leaves the function early and the changed PATH
        // would then reach the other tests. It is declared after `bin`, so it runs before that
        // folder is deleted.
        const auto restore = qScopeGuard([path] {
            qputenv("PATH", path);
            Deadline::setManual(false);
        });
        const QString doc = write(m_dir.path(), QStringLiteral("endless.doc"),
                                  ActReaderFixtures::word97(QStringLiteral("Суд решил\r")));
        // Calls DocReader directly, on a worker thread, because this thread has to stay free to
        // let the deadline pass.
        QFuture<ActResult> reading = QtConcurrent::run([doc] { return DocReader::read(doc); });
        // Waits until the reading has registered its deadline. Passing the deadlines before that
        // would find none and leave the worker waiting.
        QTRY_COMPARE_WITH_TIMEOUT(Deadline::pending(), 1, TestMain::hangGuardMs); // the tool runs
        QVERIFY(!reading.isFinished());
        QCOMPARE(Deadline::passAll(), 1);
        // Blocks until the worker returns, so the test gets past this line only if the expired
        // deadline really ended the reading.
        const ActResult result = reading.result();
        QVERIFY(!result.ok());
        QVERIFY(result.error);
        QCOMPARE(result.error->kind(), ActReaderError::Kind::unreadable);
    }

    void webArchive()
    {
        const QString path =
            write(m_dir.path(), QStringLiteral("card.webarchive"), fixture(QStringLiteral("act.webarchive")));
        // Read on a worker thread, as the intake does.
        const ActResult result = QtConcurrent::run([path] { return ActReader::text(path); }).result();
        QVERIFY(result.ok());
        // The word may open with a capital or a small letter, and contains() is case-sensitive.
        QVERIFY(result.text.contains(QStringLiteral("Դատարան")) ||
                result.text.contains(QStringLiteral("դատարան")));
        QVERIFY(result.text.contains(QStringLiteral("Дело № А40-12345/2024")));
        QVERIFY(result.text.contains(QStringLiteral("Վարչական գործ թիվ ՎԴ/1234/05/24")));
        // A leftover angle bracket would mean that markup had leaked into the text.
        QVERIFY(!result.text.contains(u'<'));
    }

    // Each row has a name that says nothing or something wrong about the bytes, so only the
    // content can lead to the right reader. The last column is a passage that proves the right one
    // was chosen.
    void unknownKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("contains");
        QTest::newRow("RTF without extension")
            << "act" << fixture(QStringLiteral("act-unicode.rtf")) << "ՎԴ/1234/05/24";
        QTest::newRow("text under another extension") << "act.dat" << QByteArray("Дело № 5\n") << "Дело № 5";
        // These four bytes are not valid UTF-8, so the reader has to fall back to the Cyrillic
        // code page to get the word.
        QTest::newRow("1251 text under another extension")
            << "act.log" << QByteArray("\xC4\xE5\xEB\xEE") << "Дело";
        // The expected line break shows that HTML was parsed by blocks, not just stripped of its
        // tags.
        QTest::newRow("HTML without extension")
            << "page" << QByteArray("<!DOCTYPE html><html><body><p>Суд</p><p>решил</p></body></html>")
            << "Суд\nрешил";
        QTest::newRow("HTML named doc")
            << "saved.doc" << QByteArray("<html><body>Дело &laquo;Кедр&raquo;</body></html>")
            << "Дело «Кедр»";
        QTest::newRow("web archive without extension")
            << "archive" << fixture(QStringLiteral("act.webarchive")) << "А40-12345/2024";
        QTest::newRow("Word file named doc")
            << "modern.doc" << docx(QStringLiteral("<w:p><w:r><w:t>Решение</w:t></w:r></w:p>")) << "Решение";
    }
    void unknownKinds()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, contains);
        const ActResult result = read(name, bytes);
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->message() : QString()));
        QVERIFY2(result.text.contains(contains), qPrintable(result.text));
    }

    // Separates two outcomes: `unreadable` for content that cannot be taken as the document its
    // name promises, and `noText` for a file that opens properly but has nothing to read in it.
    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        const int unreadable = int(ActReaderError::Kind::unreadable);
        const int noText = int(ActReaderError::Kind::noText);
        const QByteArray pdf = pdfWithText({QStringLiteral("Дело")});
        const QByteArray aDocx = docx(QString::fromUtf8(docxAct));
        // Spaces, a tab and an empty paragraph do produce characters, yet a result made only of
        // white space must count as no text.
        QTest::newRow("Word file of white space")
            << "blank.docx"
            << docx(QStringLiteral(
                   "<w:p><w:r><w:t xml:space=\"preserve\">   </w:t><w:tab/></w:r></w:p><w:p/>"))
            << noText;
        QTest::newRow("OpenDocument without paragraphs") << "blank.odt" << odt(QString()) << noText;
        QTest::newRow("PDF named docx") << "act.docx" << pdf << unreadable;
        QTest::newRow("PDF named odt") << "act.odt" << pdf << unreadable;
        QTest::newRow("random bytes named docx") << "noise.docx" << randomBytes(5000) << unreadable;
        QTest::newRow("empty docx") << "empty.docx" << QByteArray() << unreadable;
        // A ZIP keeps its central directory at the end, so the first half of the file has lost it.
        QTest::newRow("truncated docx") << "cut.docx" << aDocx.left(aDocx.size() / 2) << unreadable;
        QTest::newRow("ZIP of something else")
            << "other.docx" << zipArchive({{QStringLiteral("readme.txt"), "hello"}}) << unreadable;
        // The XML stops in the middle of a text element. The "x" read up to then must not be
        // returned as if it were the whole document.
        QTest::newRow("broken XML") << "broken.docx"
                                    << zipArchive({{QStringLiteral("word/document.xml"),
                                                    "<w:document "
                                                    "xmlns:w=\"http://schemas.openxmlformats.org/"
                                                    "wordprocessingml/2006/main\"><w:body><w:p><w:t>x"}})
                                    << unreadable;
        // Each entity repeats the one before ten times: `a` is 10 characters, `b` 100, and so on
        // up to a million for `f`. The six references in the body would therefore give six million
        // characters from under a kilobyte of XML.
        QTest::newRow("entity expansion")
            << "laughs.docx"
            << zipArchive({{QStringLiteral("word/document.xml"),
                            "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                            "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
                            "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                            "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f "
                            "\"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
                            "<w:document "
                            "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                            "main\"><w:body><w:p><w:r><w:t>&f;&f;&f;&f;&f;&f;</w:t></w:r></w:p></w:body></"
                            "w:document>"}})
            << unreadable;
        QTest::newRow("random bytes named doc") << "noise.doc" << randomBytes(3000) << unreadable;
        QTest::newRow("PNG named odt")
            << "scan.odt" << QByteArray("\x89PNG\r\n\x1a\n") + randomBytes(100) << unreadable;
        QTest::newRow("random bytes, unknown kind") << "noise.bin" << randomBytes(3000) << unreadable;
        // An empty file of unknown kind is taken as text with nothing in it, unlike the empty docx
        // above, which has no archive to open.
        QTest::newRow("empty file, unknown kind") << "empty.xyz" << QByteArray() << noText;
        QTest::newRow("truncated web archive")
            << "cut.webarchive" << fixture(QStringLiteral("act.webarchive")).left(600) << unreadable;
        // The right signature with noise behind it gets past a check of the first bytes and has to
        // be turned down by the parser.
        QTest::newRow("web archive without a main resource")
            << "bad.webarchive" << QByteArray("bplist00") + randomBytes(64) << unreadable;
        QTest::newRow("random bytes named webarchive")
            << "noise.webarchive" << randomBytes(2000) << unreadable;
    }
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        const ActResult result = read(name, bytes);
        // When a reading succeeds unexpectedly, the start of its text is shown, which tells what
        // the bytes were taken for.
        QVERIFY2(!result.ok(), qPrintable(result.text.left(200)));
        QCOMPARE(int(result.error->kind()), kind);
    }

    void brokenWord97()
    {
        if (!DocReader::available())
            QSKIP("catdoc is not installed");
        const QByteArray good = ActReaderFixtures::word97(QStringLiteral("Дело № А40-12345/2024\r"));
        // Three depths of damage: a valid signature followed by noise, a file cut at 700 bytes,
        // which is the 512-byte header and 188 bytes of the FAT, and the bare 8-byte signature.
        for (const QByteArray &bytes : QList<QByteArray>{
                 QByteArray::fromHex("D0CF11E0A1B11AE1") + randomBytes(3000), good.left(700), good.left(8)}) {
            const ActResult result = read(QStringLiteral("broken.doc"), bytes);
            QVERIFY(!result.ok());
            // Either kind will do, since it depends on whether the external tool reports an error
            // or ends quietly without output.
            QVERIFY(result.error->kind() == ActReaderError::Kind::unreadable ||
                    result.error->kind() == ActReaderError::Kind::noText);
        }
    }

    void zipBombIsRefusedBeforeInflating()
    {
        // 70 MB of spaces pack into a few dozen kilobytes.
        const QByteArray inflated(70 * 1024 * 1024, ' ');
        const QByteArray bomb = zipArchive({{QStringLiteral("word/document.xml"), inflated}});
        // Checks the fixture itself: if the data had not been packed this small, the test would
        // not be about a bomb.
        QVERIFY(bomb.size() < 1024 * 1024);
        const ActResult result = read(QStringLiteral("bomb.docx"), bomb);
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::unreadable);

        ZipArchive archive;
        // The same bytes go to ZipArchive directly. Its directory is intact, so opening works, and
        // the refusal has to come from read(), both with the default limit and with a smaller one.
        QVERIFY(archive.openData(bomb));
        QVERIFY(!archive.read(QStringLiteral("word/document.xml")).has_value());
        QVERIFY(!archive.read(QStringLiteral("word/document.xml"), 1024).has_value());
    }

    void lyingSizesAreCappedWhileInflating()
    {
        // The headers claim 100 bytes; the data inflates to a megabyte.
        const QByteArray honest =
            zipArchive({{QStringLiteral("word/document.xml"), QByteArray(1024 * 1024, 'a')}});
        const QByteArray liar = withDeclaredSizes(honest, 100);
        ZipArchive archive;
        if (!archive.openData(liar))
            return; // refusing the whole archive is just as good
        const auto entry = archive.read(QStringLiteral("word/document.xml"), 4096);
        // Either answer is accepted, refusal or a cut at the limit, but never more than the 4096
        // bytes asked for, whatever the header says.
        QVERIFY(!entry.has_value() || entry->size() <= 4096);
        // One level up the choice is gone: a document whose sizes do not match its data must fail,
        // not come back shortened.
        const ActResult result = read(QStringLiteral("liar.docx"), liar);
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::unreadable);
    }

    void headersFootersAndNotes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("inOrder"); // each after the one before
        QTest::addColumn<QString>("alsoContains");
        // The line breaks inside two of the passages are part of the check, as they show that
        // neighbouring pieces stay on separate lines.
        const QStringList header = {u"Дело № А41-70315/2025"_s, u"ОПРЕДЕЛЕНИЕ"_s, u"Судья\nПетрова А. В."_s,
                                    u"Зал\n№ 412"_s, u"Сноска: копия направлена сторонам"_s};
        const QString footer = u"Копия верна."_s;
        QTest::newRow("LibreOffice DOCX") << "act-header.docx" << header << footer;
        QTest::newRow("LibreOffice ODT") << "act-header.odt" << header << footer;
        QTest::newRow("LibreOffice RTF") << "act-header.rtf" << header << footer;
        // A PDF has no marked headers or notes, only placed text, so just the first two passages
        // are checked in order and the footnote may stand anywhere.
        QTest::newRow("LibreOffice PDF") << "act-header.pdf" << header.first(2) << header.last();
        const QStringList notes = {u"РЕШЕНИЕ"_s, u"Истец"_s, u"Соколов П. Р."_s, u"9 апреля 2025 года"_s,
                                   u"Мотивированное решение составлено 20 марта 2025 года."_s};
        QTest::newRow("pandoc DOCX") << "act-notes.docx" << notes << u"Дело № 2-4821/2025"_s;
        QTest::newRow("pandoc ODT") << "act-notes.odt" << notes << u"Дело № 2-4821/2025"_s;
        QTest::newRow("pandoc RTF") << "act-notes.rtf" << notes << u"Дело № 2-4821/2025"_s;
        if (DocReader::available()) {
            // In the old format the page header comes after the body and the footnote, so the
            // expected order differs from the other rows.
            QTest::newRow("LibreOffice DOC")
                << "act-header.doc" << QStringList{header[1], header[4], header[0]} << footer;
        }
    }
    void headersFootersAndNotes()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, inOrder);
        QFETCH(QString, alsoContains);
        const ActResult result = ActReader::text(fixturePath(name));
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->message() : QString()));
        qsizetype at = 0;
        for (const QString &part : inOrder) {
            // The search goes on from the end of the previous passage, so one that appears only
            // earlier in the text fails even though it is present.
            const qsizetype found = result.text.indexOf(part, at);
            QVERIFY2(found >= 0, qPrintable(part + u" in: "_s + result.text));
            at = found + part.size();
        }
        QVERIFY2(result.text.contains(alsoContains), qPrintable(result.text));
    }

    void expandingSpacesStopAtTheTextCap()
    {
        // Half a billion spaces in 28 KB: the reader gives up at its text cap, within a few dozen megabytes.
        const QString path = fixturePath(u"odt-space-bomb.odt"_s);
        // The result crosses the process border as bytes: "text" for an unexpected success,
        // otherwise the number of the error kind. At two bytes a character, half a billion spaces
        // would need about a gigabyte, far above the 300 megabytes allowed.
        const auto answer = inChildWithMemoryLimit(300, [path] {
            const ActResult result = ActReader::text(path);
            return result.ok() ? QByteArray("text") : QByteArray::number(int(result.error->kind()));
        });
        // No answer means that the child hit the limit or crashed before the text cap stopped it.
        QVERIFY(answer);
        QCOMPARE(*answer, QByteArray::number(int(ActReaderError::Kind::unreadable)));
    }

    void unreadableFolderPassesTheSystemError()
    {
        // The folder exists and only the file is missing, so the failure comes from opening it and
        // is reported as a system error, not as a damaged document.
        const ActResult result = ActReader::text(m_dir.filePath(QStringLiteral("missing.docx")));
        QVERIFY(!result.ok());
        QVERIFY(result.error->kind() == ActReaderError::Kind::platform);
    }
};

// A GUI application is needed because failures_data() draws a PDF with a font, and Qt's fonts
// require one.
PELLANOR_TEST_MAIN(tst_ActReaderDocuments, .app = TestMain::App::gui)
#include "tst_ActReaderDocuments.moc"
