// Plain-text acts: the decoders, the UTF-8 / Windows-1251 rule, the character counts behind the thresholds,
// and the file types the open panel offers.
#include "ActReader.h"
#include "ActReaderFixtures.h"
#include "Cp1251.h"
#include "GraphemeCount.h"
#include "L10n.h"
#include "TestMain.h"
#include "TextDecoder.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ActReaderFixtures;
using namespace Qt::Literals::StringLiterals;

// Qt Test runs a slot once for each row that its _data twin adds, and a slot without a twin once.
// The decoder and count slots work on values in memory; the plain-text slots write a file first
// and read it back through ActReader::text.
class tst_ActReaderText : public QObject
{
    Q_OBJECT

private:
    // Shared by the slots that need a file; QTemporaryDir deletes the directory and its contents
    // when the test object is destroyed.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void strictUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("Case 12") << true;
        QTest::newRow("russian and armenian") << QString::fromUtf8("Дело Գործ").toUtf8() << true;
        // D0 94 is a complete two-byte letter; the last D0 opens another sequence that has no
        // second byte.
        QTest::newRow("cut sequence at the end") << QByteArray("\xD0\x94\xD0") << false;
        // 0x80 has the bit pattern of a continuation byte, but the byte before it is plain ASCII
        // and opens nothing.
        QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << false;
        // C0 AF would unpack to 0x2F, a slash, which fits in one byte; UTF-8 forbids the longer
        // spelling.
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
        // These bytes would unpack to U+D800, half of a surrogate pair, which is not a character
        // on its own.
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << false;
        // The first letter becomes C4, a UTF-8 lead byte, and the second E5, which is no
        // continuation byte, so the strict decoder refuses the text.
        QTest::newRow("windows-1251 text") << cp1251(QStringLiteral("Дело")) << false;
    }
    void strictUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(TextDecoder::utf8(bytes).has_value(), valid);
        // The strict decoder reports bad input by returning no value, while the lossy one still
        // returns text and marks the damage with U+FFFD.
        if (!valid)
            QVERIFY(TextDecoder::utf8Lossy(bytes).contains(QChar::ReplacementCharacter));
    }

    void windows1251()
    {
        // Every byte but 0x98 is defined, and agrees with the platform's own table.
        QStringDecoder reference("windows-1251");
        // An int counter is needed: an unsigned char would wrap from 255 to 0 and the loop would
        // not end.
        for (int b = 0; b < 256; ++b) {
            const QByteArray one(1, char(b));
            const auto ours = TextDecoder::windows1251(one);
            // The strict decoder has no value for this byte and the lossy one gives U+FFFD. The
            // row then skips the comparison, so the test does not depend on what the platform's
            // table does with 0x98.
            if (b == 0x98) {
                QVERIFY(!ours);
                QCOMPARE(TextDecoder::windows1251Lossy(one), QString(QChar::ReplacementCharacter));
                continue;
            }
            // This has to come before the dereference below; on failure it prints the byte in
            // hexadecimal.
            QVERIFY2(ours, qPrintable(QString::number(b, 16)));
            QCOMPARE(*ours, reference.decode(one));
        }
        QCOMPARE(*TextDecoder::windows1251(cp1251(QStringLiteral("Решение № 2-15/2024 «Кедр»"))),
                 QStringLiteral("Решение № 2-15/2024 «Кедр»"));
    }

    void plainTextFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text"); // empty: unreadable
        // Russian and Armenian together cannot be written in Windows-1251, so the rows that store
        // this text as UTF-8 pass only if it is decoded as UTF-8.
        const QString act = QStringLiteral("Дело № А40-12345/2024\nՎարչական գործ ՎԴ/1234/05/24\n");
        QTest::newRow("utf-8 txt") << "act.txt" << act.toUtf8() << act;
        // The expected text is act without U+FEFF in front, so the mark must be dropped and not
        // passed on as a character.
        QTest::newRow("utf-8 with BOM") << "act.text" << QByteArray("\xEF\xBB\xBF") + act.toUtf8() << act;
        QTest::newRow("windows-1251 md") << "act.md" << cp1251(QStringLiteral("Определение от 12 марта"))
                                         << QStringLiteral("Определение от 12 марта");
        QTest::newRow("upper-case extension") << "ACT.TXT" << act.toUtf8() << act;
        // D0 94 is a valid letter but 98 is a stray byte, so strict UTF-8 fails, and 98 is also
        // the byte Windows-1251 lacks. The good letter is kept and the stray byte alone becomes
        // U+FFFD.
        QTest::newRow("neither encoding: UTF-8 with replacement")
            << "act.txt" << QByteArray("\xD0\x94\x98 x") << QStringLiteral("Д\uFFFD x");
        // Both strict decoders refuse this too, yet the expected text keeps its Russian letters.
        // Together with the row above, it shows that the lossy decoder is chosen by the content
        // and is not fixed.
        QTest::newRow("windows-1251 with its undefined byte")
            << "act.txt" << cp1251(QStringLiteral("Определение ")) + "\x98"
            << QStringLiteral("Определение \uFFFD");
        // The fixture rows below expect this one text, so both byte orders are held to the same
        // result.
        const QString written = QStringLiteral("Дело № 2-4821/2025\nՎարչական գործ ՎԴ/1234/05/24\n"
                                               "Судебное заседание 9 апреля 2025 года в 14 час. 00 мин.\n");
        QTest::newRow("utf-16 with a byte-order mark")
            << "act.txt" << fixture(u"act-utf16-bom.txt"_s) << written;
        // With no mark the byte order has to be worked out from the bytes themselves.
        QTest::newRow("utf-16 little-endian, no mark")
            << "act.txt" << fixture(u"act-utf16le.txt"_s) << written;
        QTest::newRow("utf-16 big-endian, no mark") << "act.text" << fixture(u"act-utf16be.txt"_s) << written;
        QTest::newRow("utf-16 under another name") << "act.log" << fixture(u"act-utf16le.txt"_s) << written;
        // The replacement hits the first line only: the second ends in 24, and the 2025 in the
        // third is followed by a space and not by a line break.
        QTest::newRow("utf-8 with one stray byte")
            << "act.md" << fixture(u"act-damaged-utf8.txt"_s)
            << QString(written).replace(u"2025\n"_s, u"2025\uFFFD\n"_s);
    }
    void plainTextFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const ActResult result = ActReader::text(write(m_dir.path(), name, bytes));
        if (text.isEmpty()) {
            QVERIFY(!result.ok());
            QCOMPARE(result.error->kind(), ActReaderError::Kind::unreadable);
            return;
        }
        // The conditional keeps the failure message from dereferencing an error that is absent.
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->message() : QString()));
        QCOMPARE(result.text, text);
    }

    // Kept apart from plainTextFiles, where an empty text column means an unreadable file. An
    // empty file is a success with empty text; a missing one is an error.
    void emptyTextFileIsReturnedEmpty()
    {
        const ActResult result =
            ActReader::text(write(m_dir.path(), QStringLiteral("empty.txt"), QByteArray()));
        QVERIFY(result.ok());
        QVERIFY(result.text.isEmpty());
    }

    void missingTextFileIsUnreadable()
    {
        const ActResult result = ActReader::text(m_dir.filePath(QStringLiteral("gone.txt")));
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::unreadable);
    }

    void graphemeCounts_data()
    {
        QTest::addColumn<QString>("text");
        // QFETCH and the row operator need the exact column type, hence the explicit qsizetype
        // around each number.
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("empty") << QString() << qsizetype(0);
        QTest::newRow("cyrillic") << QStringLiteral("Дело") << qsizetype(4);
        // Four UTF-16 units make two clusters, because each accent joins the letter before it.
        QTest::newRow("combining accent") << QStringLiteral("e\u0301e\u0301") << qsizetype(2);
        QTest::newRow("armenian ligature") << QStringLiteral("և") << qsizetype(1);
        // Two regional indicators, four UTF-16 units in all, form one flag.
        QTest::newRow("flag") << QStringLiteral("\U0001F1E6\U0001F1F2") << qsizetype(1);
        // CR and LF form a single cluster, so the three are a, the line break and b.
        QTest::newRow("crlf") << QStringLiteral("a\r\nb") << qsizetype(3);
    }
    void graphemeCounts()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, count);
        QCOMPARE(GraphemeCount::upTo(text, 1000), count);
        // The comparison is strict: a text of exactly count clusters is not longer than count, and
        // the blanks around it do not add to it. One more letter, as in the next check, tips it
        // over.
        QCOMPARE(GraphemeCount::trimmedLongerThan(u"  \n" + text + u"\t ", count), false);
        QCOMPARE(GraphemeCount::trimmedLongerThan(text + u'x', count), true);
    }

    void graphemeCountOfALongText()
    {
        // The head of a long text decides; a cluster cut by the look-ahead window still counts once.
        QString text = QString(5000, u'a') + QStringLiteral("e\u0301");
        // Counting stops at the limit, so the result is the limit and not the length of the text.
        QCOMPARE(GraphemeCount::upTo(text, 10), 10);
        // The text has 5002 UTF-16 units but 5001 clusters, as the last accent joins its letter.
        QCOMPARE(GraphemeCount::upTo(text, 6000), 5001);
        QString accents;
        for (int i = 0; i < 3000; ++i)
            accents += QStringLiteral("e\u0301\u0301");
        // 9000 units make 3000 clusters. The limit of 5000 lies between the two, so counting units
        // would return 5000 here.
        QCOMPARE(GraphemeCount::upTo(accents, 5000), 3000);
        QCOMPARE(GraphemeCount::upTo(accents, 201), 201);
    }

    void graphemePrefix()
    {
        // The limit counts clusters: two of them are three UTF-16 units here, and the accent is
        // not torn from its letter.
        QCOMPARE(GraphemeCount::prefix(QStringLiteral("e\u0301bc"), 2), QStringLiteral("e\u0301b"));
        QCOMPARE(GraphemeCount::prefix(QStringLiteral("ab"), 60), QStringLiteral("ab"));
    }

    void typesInPanelOrder()
    {
        const QList<ActFileType> types = ActReader::types();
        QStringList ids;
        for (const ActFileType &t : types)
            ids.append(t.id);
        QCOMPARE(ids, (QStringList{"pdf", "rtf", "rtfd", "text", "html", "image", "docx", "doc", "odt"}));
        // The index relies on the order checked just above; a failed QCOMPARE leaves the slot, so
        // a shorter list is not indexed.
        const ActFileType &images = types[5];
        for (const char *ext : {"png", "jpg", "jpeg", "tif", "tiff", "bmp", "gif", "webp"})
            QVERIFY2(images.extensions.contains(QLatin1String(ext)), ext);
        const QStringList patterns = ActReader::filePatterns();
        // The patterns follow the order of the types, from pdf to odt.
        QCOMPARE(patterns.first(), QStringLiteral("*.pdf"));
        QCOMPARE(patterns.last(), QStringLiteral("*.odt"));
        QVERIFY(patterns.contains(QStringLiteral("*.md")));
    }

    void errorMessages()
    {
        QCOMPARE(ActReaderError::http(404).message(), L(QStringLiteral("err.http")) + QStringLiteral(" 404"));
        QCOMPARE(ActReaderError::unreadable().message(), L(QStringLiteral("err.unreadable")));
        QCOMPARE(ActReaderError::noText().message(), L(QStringLiteral("err.noText")));
        // Platform text is passed on as it came, while the other kinds are looked up through L.
        QCOMPARE(ActReaderError::platform(QStringLiteral("Connection refused")).message(),
                 QStringLiteral("Connection refused"));
    }
};

PELLANOR_TEST_MAIN(tst_ActReaderText, .app = TestMain::App::gui)
#include "tst_ActReaderText.moc"
