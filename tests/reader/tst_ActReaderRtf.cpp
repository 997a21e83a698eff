// RTF and RTFD acts: code pages, Unicode escapes, destinations that hold no body text, and damaged files.
#include "ActReader.h"
#include "ActReaderFixtures.h"
#include "RtfReader.h"
#include "TestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace ActReaderFixtures;

// The tests work on two levels. Rows of small RTF snippets go straight to RtfReader::read, which
// shows how each control word is turned into text, and whole files go through ActReader::text,
// which also chooses the reader and rejects a result without text. The snippets are compared in
// full, so a stray space or line break fails; the fixture files are checked by the strings they
// must and must not give.
class tst_ActReaderRtf : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void text_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        // Bytes C4 E5 EB EE are Дело in code page 1251; read as 1252 they would be Äåëî.
        QTest::newRow("hex in the document code page")
            << QByteArray(R"({\rtf1\ansi\ansicpg1251 \'c4\'e5\'eb\'ee\par})") << "Дело\n";
        // The charset of the current font wins over \ansicpg: the same document reads E9 as é
        // under charset 0 and C4 as Д under charset 204. The space after \f1 only ends the control
        // word; the one before it is text.
        QTest::newRow("font charset over the document code page")
            << QByteArray(
                   R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\froman\fcharset0 Times;}{\f1\fnil\fcharset204 Arial;}})"
                   R"(\f0 caf\'e9 \f1 \'c4\'e5\'eb\'ee})")
            << "café Дело";
        // \deff1 comes before the font table, so its charset can be looked up only once the table
        // has been read.
        QTest::newRow("default font decides before any \\f")
            << QByteArray(R"({\rtf1\ansi\deff1{\fonttbl{\f1\fcharset204 Arial;}}\'d1\'f3\'e4})") << "Суд";
        QTest::newRow("unicode with one fallback character")
            << QByteArray(R"({\rtf1\ansi\uc1 \u1044?\u1077?\u1083?\u1086? \u1330?})") << "Дело Բ";
        // A hex escape counts as one fallback character, not as four, so just \'c4 is dropped.
        QTest::newRow("unicode fallback given as hex byte")
            << QByteArray(R"({\rtf1\ansi\ansicpg1251\uc1\u1044\'c4 ok})") << "Д ok";
        QTest::newRow("two fallback characters") << QByteArray(R"({\rtf1\ansi\uc2\u1044??x})") << "Дx";
        // Parameters are signed 16-bit, so negative ones need 65536 added: -3971 gives F07D.
        // -10179 and -8704 give D83D and DE00, two halves that must end up side by side to form
        // U+1F600.
        QTest::newRow("negative unicode and surrogate pair")
            << QByteArray(R"({\rtf1\ansi\u-3971?\u-10179?\u-8704?})")
            << QString(QChar(0xF07D)) + QStringLiteral("\U0001F600");
        // Three characters are to be skipped but the group closes after one. The remaining two
        // must not be taken from xyz.
        QTest::newRow("fallback skipping stops at a group end")
            << QByteArray(R"({\rtf1\ansi\uc3{\u1044?}xyz})") << "Дxyz";
        QTest::newRow("uc is scoped to its group")
            << QByteArray(R"({\rtf1\ansi{\uc0\u1044}\u1044?})") << "ДД";
        // The header is the one destination here whose text is kept, on a line of its own before
        // the body. An unknown destination is dropped because of its \* mark.
        QTest::newRow("destinations without body text")
            << QByteArray(
                   R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}{\stylesheet{\s0 Normal;}})"
                   R"({\info{\title Заголовок}{\author X}}{\header Page head}{\*\generator Word;})"
                   R"({\*\unknowndest hidden}{\pict\pngblip 89504e47}Body})")
            << "Page head\nBody";
        // The order of the output does not follow the file: the header stands last in the source
        // and comes out first, while the footer and the note wait until the body is complete. The
        // space before Note is text and stays.
        QTest::newRow("headers first, then footers and notes")
            << QByteArray(
                   R"({\rtf1\ansi{\footer Foot}Body{\footnote {\super\chftn} Note}.\par{\headerf Head}})")
            << "Head\nBody.\nFoot\n Note\n";
        // The \* mark alone does not hide a note, but a skipped parent does, starred or not. The
        // note brings a line break after it and none before it.
        QTest::newRow("starred notes read, inside skipped groups not")
            << QByteArray(
                   R"({\rtf1\ansi Body{\*\footnote Note}{\*\generator W{\*\footnote X}{\footnote Y}}})")
            << "BodyNote\n";
        QTest::newRow("field instruction hidden, result kept")
            << QByteArray(R"({\rtf1\ansi{\field{\*\fldinst HYPERLINK "court.example"}{\fldrslt link}}})")
            << "link";
        // Each \cell ends a line; \row adds none, or an empty line would stand between B and C.
        QTest::newRow("table cells are lines")
            << QByteArray(R"({\rtf1\ansi\trowd\cellx1000\cellx2000\intbl A\cell B\cell\row C\par})")
            << "A\nB\nC\n";
        // An optional hyphen (\-) vanishes, while the non-breaking one (\_) becomes a plain hyphen
        // and \~ a non-breaking space.
        QTest::newRow("escaped symbols and specials")
            << QByteArray(
                   R"({\rtf1\ansi \{a\}\\ b\~c\-d\_e\tab f\line g\emdash\endash\lquote\rquote\ldblquote\rdblquote\bullet})")
            << QStringLiteral("{a}\\ b\u00A0cd-e\tf\ng—–‘’“”•");
        QTest::newRow("backslash newline is a paragraph") << QByteArray("{\\rtf1\\ansi a\\\nb}") << "a\nb";
        QTest::newRow("raw line breaks are not text") << QByteArray("{\\rtf1\\ansi a\r\nb}") << "ab";
        // The four bytes after the delimiter are braces. Parsed as RTF they would close the groups
        // early and lose the final b.
        QTest::newRow("binary data skipped")
            << QByteArray("{\\rtf1\\ansi a{\\*\\blip\\bin4 }}{}x}b}") << "ab";
        // The four skipped bytes look like a hex escape, so the count must be obeyed before any
        // escape is parsed.
        QTest::newRow("bin outside a skipped group") << QByteArray("{\\rtf1\\ansi a\\bin4 \\'zzb}") << "ab";
        QTest::newRow("text after the document group is ignored")
            << QByteArray(R"({\rtf1\ansi done}trailing {\b junk})") << "done";
        QTest::newRow("control word parameter delimiter")
            << QByteArray(R"({\rtf1\ansi\fs24 a\fs24b})") << "ab";
        QTest::newRow("raw 8-bit bytes in the code page")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \xC4\xE5\xEB\xEE}") << "Дело";
        QTest::newRow("unknown code page reads as 1252")
            << QByteArray(R"({\rtf1\ansi\ansicpg99999 caf\'e9})") << "café";
        // Two hex escapes make one character, so bytes must be gathered before decoding. The last
        // byte, 7B, is also the code of an opening brace and must not start a group.
        QTest::newRow("double-byte code page")
            << QByteArray(R"({\rtf1\ansi\ansicpg932 \'93\'fa\'96\'7b})") << "日本";
    }
    void text()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        const ActResult result = RtfReader::read(rtf);
        QVERIFY(result.ok());
        QCOMPARE(result.text, text);
    }

    void damaged_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<bool>("readable");
        QTest::newRow("not RTF at all") << QByteArray("%PDF-1.4 \x01\x02") << false;
        QTest::newRow("empty") << QByteArray() << false;
        // The opening alone decides: with {\rtf in place the reader succeeds, whatever is broken
        // later and even if no text follows.
        QTest::newRow("only the opening") << QByteArray("{\\rtf") << true;
        QTest::newRow("unclosed groups") << QByteArray("{\\rtf1{{{{{\\b text") << true;
        QTest::newRow("stray closing braces") << QByteArray("{\\rtf1 a}}}}") << true;
        QTest::newRow("backslash at the end") << QByteArray("{\\rtf1 a\\") << true;
        QTest::newRow("cut hex escape") << QByteArray("{\\rtf1 a\\'c") << true;
        // The numbers exceed 32 bits; they must neither overflow nor send the skipping past the
        // end of the data.
        QTest::newRow("huge parameters")
            << QByteArray("{\\rtf1\\uc99999999999\\u99999999999 a\\bin99999999999 x}") << true;
        // With 200000 open groups, a reader that called itself once per group could exhaust the
        // stack.
        QTest::newRow("deep nesting") << QByteArray("{\\rtf1 ") + QByteArray(200000, '{') + "x" << true;
    }
    void damaged()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(bool, readable);
        const ActResult result = RtfReader::read(rtf);
        QCOMPARE(result.ok(), readable);
        // The kind is looked at only for the failing rows, since a successful result has no error
        // to dereference.
        if (!readable)
            QCOMPARE(result.error->kind(), ActReaderError::Kind::unreadable);
    }

    void wordProcessorFileIn1251()
    {
        const QString path =
            write(m_dir.path(), QStringLiteral("act.rtf"), fixture(QStringLiteral("act-1251.rtf")));
        const ActResult result = ActReader::text(path);
        QVERIFY(result.ok());
        QVERIFY(result.text.startsWith(QStringLiteral("ОПРЕДЕЛЕНИЕ\n")));
        QVERIFY(result.text.contains(QStringLiteral("Дело № А40-12345/2024\n")));
        QVERIFY(result.text.contains(QStringLiteral("ООО «Кедр» к АО «Берёза»")));
        QVERIFY(result.text.contains(QStringLiteral("Судья\nИванов И. И.\n")));
        QVERIFY(result.text.contains(QStringLiteral("Page\t1\n")));
        // These strings must stay out of the text; finding one would mean that a part without body
        // text had leaked into it.
        QVERIFY(!result.text.contains(QStringLiteral("Riched20")));
        QVERIFY(!result.text.contains(QStringLiteral("Times New Roman")));
    }

    void editorFileWithUnicodeEscapes()
    {
        const QString path =
            write(m_dir.path(), QStringLiteral("act2.RTF"), fixture(QStringLiteral("act-unicode.rtf")));
        const ActResult result = ActReader::text(path);
        QVERIFY(result.ok());
        QVERIFY(result.text.startsWith(QStringLiteral("ՀԱՅԱՍՏԱՆԻ ՀԱՆՐԱՊԵՏՈՒԹՅԱՆ ՎԱՐՉԱԿԱՆ ԴԱՏԱՐԱՆ\n")));
        QVERIFY(result.text.contains(QStringLiteral("Վարչական գործ թիվ ՎԴ/1234/05/24\n")));
        QVERIFY(result.text.contains(QStringLiteral("Дело № 2-15/2024 — «Кедр»")));
        QVERIFY(!result.text.contains(u'?'));
    }

    // An RTFD act is a folder: its text comes from TXT.rtf and the picture beside it does not
    // disturb the reading. A folder without that file is unreadable, not empty.
    void rtfdFolder()
    {
        QDir folder(m_dir.path());
        QVERIFY(folder.mkpath(QStringLiteral("Act.rtfd")));
        write(folder.filePath(QStringLiteral("Act.rtfd")), QStringLiteral("TXT.rtf"),
              fixture(QStringLiteral("act-unicode.rtf")));
        write(folder.filePath(QStringLiteral("Act.rtfd")), QStringLiteral("scan.png"), QByteArray("\x89PNG"));
        const ActResult result = ActReader::text(folder.filePath(QStringLiteral("Act.rtfd")));
        QVERIFY(result.ok());
        QVERIFY(result.text.contains(QStringLiteral("ՎԴ/1234/05/24")));

        QVERIFY(folder.mkpath(QStringLiteral("Empty.rtfd")));
        const ActResult empty = ActReader::text(folder.filePath(QStringLiteral("Empty.rtfd")));
        QCOMPARE(empty.error->kind(), ActReaderError::Kind::unreadable);
    }

    void fileOutcomes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Kept as int so that -1, which is no error kind, can stand for success.
        QTest::addColumn<int>("error"); // -1: text expected
        // The file is well-formed, and its breaks and tab do produce characters; white space alone
        // still counts as no text.
        QTest::newRow("only white space is no text")
            << "blank.rtf" << QByteArray("{\\rtf1\\ansi \\par \\tab \\par}")
            << int(ActReaderError::Kind::noText);
        QTest::newRow("PDF named rtf")
            << "act.rtf" << QByteArray("%PDF-1.7\n%\xE2\xE3\n") << int(ActReaderError::Kind::unreadable);
        QTest::newRow("truncated file keeps what it has")
            << "cut.rtf" << fixture(QStringLiteral("act-1251.rtf")).left(400) << -1;
        // Here the content overrules the extension, unlike the PDF named rtf above, which is
        // refused.
        QTest::newRow("RTF named doc is read as RTF")
            << "court.doc" << fixture(QStringLiteral("act-1251.rtf")) << -1;
    }
    void fileOutcomes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, error);
        const ActResult result = ActReader::text(write(m_dir.path(), name, bytes));
        if (error < 0) {
            QVERIFY(result.ok());
            QVERIFY(result.text.contains(QStringLiteral("ОПРЕДЕЛЕНИЕ")));
        } else {
            QVERIFY(!result.ok());
            QCOMPARE(int(result.error->kind()), error);
        }
    }
};

PELLANOR_TEST_MAIN(tst_ActReaderRtf, .app = TestMain::App::gui)
#include "tst_ActReaderRtf.moc"
