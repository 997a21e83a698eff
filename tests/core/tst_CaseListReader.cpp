/*
 * Runs the same bytes through CaseListReader and through RecordCoder's general decode and compares
 * the results. Lists the coder wrote must be accepted by the quick reader and equal the cases they
 * were made from. Hand-made texts may be declined, but an accepted one must match the general
 * decode. Further tests cover what the reader's speed rests on: the order of members, reading in
 * parts, shared texts and mapped files.
 */
#include "CaseListReader.h"
#include "Clock.h"
#include "MappedFile.h"
#include "RecordCoder.h"
#include "RecordFields.h"
#include "TestMain.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The quick reader of case files gives what the general decode gives, or nothing and leaves the bytes to it.
class tst_CaseListReader : public QObject
{
    Q_OBJECT

private:
    // The reference for the other tests. One JsonReader carries the failure state through both
    // steps: text that isn't JSON fails in parse, and JSON that isn't a case list fails in
    // readCases, so failed() is asked after each.
    static std::optional<QList<CourtCase>> general(const QByteArray &json)
    {
        JsonReader r;
        const QJsonValue v = RecordCoder::parse(r, json);
        QList<CourtCase> cases = r.failed() ? QList<CourtCase>() : RecordCoder::readCases(r, v);
        if (r.failed())
            return std::nullopt;
        return cases;
    }

    // A long list, numbered, its courts taken by turns from `courts`.
    static QList<CourtCase> numbered(int count, const QStringList &courts)
    {
        // The number is the case's index, so a case that is lost, doubled or out of place shows in
        // a comparison. The courts repeat, which gives the reader equal texts in many cases.
        QList<CourtCase> cases;
        for (int i = 0; i < count; ++i) {
            CourtCase c = CourtCase::blank();
            c.number = QString::number(i);
            c.court = courts.at(i % courts.size());
            cases.append(c);
        }
        return cases;
    }

    // The keys of the JSON text's objects in the order written, by how deep their object lies.
    static QMap<int, QStringList> keysByDepth(const QByteArray &json)
    {
        // Works on compact JSON only, since a key is known by the colon directly after its closing
        // quote. Only braces count for depth, so a case encoded alone lies at 1 and the hearings
        // in its list at 2. For example, {"a":[{"b":"c"}]} gives a at 1 and b at 2, while "c" is
        // followed by a brace and is passed over.
        QMap<int, QStringList> keys;
        int depth = 0;
        for (qsizetype i = 0; i < json.size(); ++i) {
            if (json[i] == '{')
                ++depth;
            else if (json[i] == '}')
                --depth;
            if (json[i] != '"')
                continue;
            // The whole string is stepped over here, so braces inside a text don't change the
            // depth. A backslash skips the character after it, so an escaped quote doesn't end the
            // string. The loops trust the text to be well formed and have no check for its end.
            const qsizetype start = ++i;
            for (; json[i] != '"'; ++i)
                i += json[i] == '\\';
            if (json.at(i + 1) == ':')
                keys[depth].append(QString::fromUtf8(json.mid(start, i - start)));
        }
        return keys;
    }
    template <class R> static QStringList names()
    {
        QStringList out;
        for (std::string_view name : RecordFields::keys<R>)
            out.append(QString::fromLatin1(name));
        return out;
    }

private Q_SLOTS:
    // The clock stands still, so a time taken from it while reading is the same for both readers.
    void init() { Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(10, 15, 30), Qt::UTC)); }
    void cleanup() { Clock::setNow(std::nullopt); }

    void writtenListsReadAlike()
    {
        QList<CourtCase> cases;
        for (int i = 0; i < 3; ++i) {
            CourtCase c = CourtCase::blank();
            c.number = u"А40-%1/2024"_s.arg(i);
            // The texts need escapes for quotes, a backslash and control characters, and UTF-8 of
            // several lengths: Cyrillic and Armenian letters take two bytes, the emoji four bytes
            // and two QChars.
            c.court = u"Арбитражный суд \"города\" Москвы\\"_s;
            c.title = u"Line one\nline two\t\u0001 \u0540\u0561\u0575"_s;
            c.judge = u"Иванова М. П."_s;
            c.notes = i == 1 ? QString() : u"заметка 😀"_s;
            c.archived = i == 2;
            Hearing h = Hearing::create(QDateTime(QDate(2026, 4, 1 + i), QTime(9, 30), Qt::UTC), i != 1);
            h.room = u"зал 5"_s;
            h.postponed = i == 0;
            c.hearings = {h, Hearing::create(QDateTime(QDate(2026, 5, 1), QTime(0, 0), Qt::UTC))};
            CaseAttachment a;
            a.id = QUuid::createUuid();
            a.name = u"Определение"_s;
            // The three cases differ in what they leave out: the first has no file, the second no
            // notes and no link assigned, the third no act date.
            if (i != 0)
                a.file = u"x.pdf"_s;
            if (i != 1)
                a.link = QString();
            a.actDate =
                i == 2 ? std::nullopt : std::optional(QDateTime(QDate(2026, 1, 2), QTime(0, 0), Qt::UTC));
            a.added = QDateTime(QDate(2026, 1, 3), QTime(8, 0), Qt::UTC);
            c.attachments = {a};
            cases.append(c);
        }
        for (const auto style : {RecordCoder::Style::Pretty, RecordCoder::Style::Compact}) {
            const QByteArray json = RecordCoder::encodeCases(cases, style);
            const auto quick = CaseListReader::read(json);
            QVERIFY(quick);
            QCOMPARE(*quick, cases);
            QCOMPARE(*quick, *general(json));
        }
        // An empty list is an answer of its own, not the nullopt that leaves the bytes to the
        // general decode.
        QCOMPARE(CaseListReader::read("[]"), std::optional(QList<CourtCase>()));
    }

    // A long list is read by several threads, each its own part, in order.
    // The fast reader tries the members in the order the coder writes them.
    void membersInCoderOrder()
    {
        // One hearing and one attachment, so each key appears once at its depth. File, link and
        // act date are all set, so the comparison doesn't depend on how the coder writes a member
        // without a value.
        CourtCase c = CourtCase::blank();
        c.hearings = {Hearing::create(QDateTime(QDate(2026, 4, 1), QTime(9, 30), Qt::UTC))};
        CaseAttachment a;
        a.id = QUuid::createUuid();
        a.file = u"x.pdf"_s;
        a.link = u"https://example.org/x"_s;
        a.actDate = QDateTime(QDate(2026, 1, 2), QTime(0, 0), Qt::UTC);
        a.added = QDateTime(QDate(2026, 1, 3), QTime(8, 0), Qt::UTC);
        c.attachments = {a};
        const QMap<int, QStringList> keys =
            keysByDepth(RecordCoder::encodeCase(c, RecordCoder::Style::Compact));
        QCOMPARE(keys.value(1), names<CourtCase>());
        // Hearings and attachments both lie at depth 2, so their keys run together in one list,
        // hearings first because the coder writes them first.
        QCOMPARE(keys.value(2), names<Hearing>() + names<CaseAttachment>());
    }

    void longListsReadInOrder()
    {
        QList<CourtCase> cases = numbered(2500, {u"Court"_s, u"Суд"_s});
        for (const auto style : {RecordCoder::Style::Pretty, RecordCoder::Style::Compact}) {
            const auto quick = CaseListReader::read(RecordCoder::encodeCases(cases, style));
            QVERIFY(quick);
            QCOMPARE(*quick, cases);
        }
        // No other text in the list is "x", so the replacement below hits this one case. A number
        // then stands where a text belongs, deep inside the list, and the reader must give nothing
        // at all rather than the cases it could read.
        cases[1700].number = u"x"_s;
        for (const auto style : {RecordCoder::Style::Pretty, RecordCoder::Style::Compact}) {
            QByteArray damaged = RecordCoder::encodeCases(cases, style);
            QVERIFY(damaged.contains(R"("x")"));
            damaged.replace(R"("x")", "7");
            QVERIFY(!CaseListReader::read(damaged));
        }
    }

    // Texts shared between cases stay right after a long case made the reader take a larger buffer.
    void sharedTextsOutliveALongerCase()
    {
        QList<CourtCase> cases;
        for (int i = 0; i < 3; ++i) {
            CourtCase c = CourtCase::blank();
            c.court = u"Суд"_s;
            c.judge = u"Петров"_s;
            // 200,000 Cyrillic letters are 400,000 bytes of UTF-8. The court and judge are the
            // same before and after this case, so a shared text that still pointed into the
            // smaller buffer would come out wrong in the third case.
            c.notes = i == 1 ? QString(200'000, u'н') : QString();
            cases.append(c);
        }
        const auto quick = CaseListReader::read(RecordCoder::encodeCases(cases, RecordCoder::Style::Compact));
        QVERIFY(quick);
        QCOMPARE(*quick, cases);
    }

    // A case file read as the store reads it: mapped where that is safe, else read into memory. The cases
    // read the same either way and keep none of the bytes: they stay whole once the bytes are gone.
    void filesReadAlikeMappedOrNot()
    {
        QList<CourtCase> cases = numbered(2500, {u"Арбитражный суд"_s, u"Суд"_s, u"Суд"_s});
        for (qsizetype i = 0; i < cases.size(); ++i) {
            cases[i].hearings = {Hearing::create(QDateTime(QDate(2026, 4, 1), QTime(9, 30), Qt::UTC))};
            // Rooms repeat every four cases and courts every three, so equal texts come back in
            // changing combinations.
            cases[i].hearings[0].room = u"зал %1"_s.arg(i % 4);
        }
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"cases.json"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(RecordCoder::encodeCases(cases)) > 0);
        // QFile buffers what it writes, so the file must be closed before it is opened again
        // below.
        f.close();
        for (const auto mode : {MappedFile::Mode::any, MappedFile::Mode::readOnly}) {
            std::optional<QList<CourtCase>> quick;
            {
                // Lives only in this inner block: the comparison comes after the mapping or buffer
                // is gone, so a text still pointing into it would show.
                const MappedFile bytes(path, CaseListReader::padding, mode);
                QVERIFY(bytes.ok());
                // Mode::any may map the file or read it, and either will do; only readOnly has a
                // fixed outcome to check.
                if (mode == MappedFile::Mode::readOnly)
                    QVERIFY(!bytes.mapped());
                quick = CaseListReader::read(bytes.data(), bytes.size(), bytes.capacity());
            }
            QVERIFY(quick);
            QCOMPARE(*quick, cases);
        }
    }

    void otherInput_data()
    {
        // The rows carry no expected result, because the general decode of the same bytes supplies
        // it.
        QTest::addColumn<QByteArray>("json");
        const QByteArray id = R"("id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427")";
        QTest::newRow("members left out") << "[{" + id + "}]";
        QTest::newRow("left-out hearing members")
            << "[{" + id +
                   R"(,"hearings":[{"id":"2B4E28BA-2FA1-11D2-883F-0016D3CCA427","date":"2026-01-01T10:00:00Z"}]}])";
        QTest::newRow("null member") << "[{" + id + R"(,"court":null}])";
        QTest::newRow("null list") << "[{" + id + R"(,"hearings":null}])";
        QTest::newRow("unknown member") << "[{" + id + R"(,"colour":[1,2,3]}])";
        QTest::newRow("repeated member") << "[{" + id + R"(,"court":"a","court":"b"}])";
        QTest::newRow("number for a text") << "[{" + id + R"(,"court":5}])";
        // Has the form of a date, but February has no 30th day.
        QTest::newRow("bad date") << "[{" + id + R"(,"created":"2026-02-30T10:00:00Z"}])";
        QTest::newRow("bad id") << QByteArray(R"([{"id":"nope"}])");
        // As many bytes as the form has characters, but one character of two bytes.
        QTest::newRow("id with a letter beyond ASCII")
            << QByteArray("[{\"id\":\"1B4E28BA-2FA1-11D2-883F-0016D3CCA4\xC3\xA9\"}]");
        // The superscript two fills the two bytes of the day, so the text has the usual 20 bytes
        // but only 19 characters.
        QTest::newRow("date with a digit beyond ASCII")
            << "[{" + id + ",\"created\":\"2026-02-\xC2\xB2T10:00:00Z\"}]";
        QTest::newRow("no id") << QByteArray(R"([{"court":"a"}])");
        QTest::newRow("hearing without date") << "[{" + id + R"(,"hearings":[{"room":"1"}]}])";
        QTest::newRow("not a list") << "{" + id + "}";
        QTest::newRow("something after the list") << "[{" + id + "}] []";
        QTest::newRow("cut short") << "[{" + id + ",";
        // C3 opens a two-byte character, but 28 is a plain bracket and can't continue it.
        QTest::newRow("bad UTF-8") << "[{" + id + ",\"court\":\"\xC3\x28\"}]";
        QTest::newRow("empty") << QByteArray();
        // Laid out as the coder lays out cases, but not all of it: a case is found by its "{" alone on a line
        // indented by two spaces.
        const QByteArray other = R"("id":"3B4E28BA-2FA1-11D2-883F-0016D3CCA427")";
        const QByteArray hearing =
            R"("id":"4B4E28BA-2FA1-11D2-883F-0016D3CCA427","date":"2026-01-01T10:00:00Z")";
        QTest::newRow("laid out") << "[\n  {\n" + id + "\n  },\n  {\n" + other + "\n  }\n]\n";
        // The second hearing opens on a line just like a case's, so cutting the list there would
        // split the first case in two.
        QTest::newRow("a hearing laid out as a case") << "[\n  {\n" + id + ",\"hearings\":[{" + hearing +
                                                             "},\n  {\n" + hearing + "\n  }]\n  },\n  {\n" +
                                                             other + "\n  }\n]";
        QTest::newRow("a hearing list opening as a case")
            << "[\n  {\n" + id + ",\"hearings\":[\n  {\n" + hearing + "\n  }]\n  }\n]";
        // Three cases, but only the first and third open on a line of their own; the middle one
        // must not be lost.
        QTest::newRow("two cases on one line")
            << "[\n  {\n" + id + "}, {" + other + "},\n  {\n" + id + "\n  }\n]";
        QTest::newRow("laid out, no comma") << "[\n  {\n" + id + "\n  }\n  {\n" + other + "\n  }\n]";
        QTest::newRow("laid out, two commas") << "[\n  {\n" + id + "\n  },,\n  {\n" + other + "\n  }\n]";
        QTest::newRow("laid out, something before") << "[ 1,\n  {\n" + id + "\n  }\n]";
        QTest::newRow("laid out, something after the list") << "[\n  {\n" + id + "\n  }\n] 1";
        // The first case is never closed, though the second one looks whole when taken alone.
        QTest::newRow("laid out, cut short") << "[\n  {\n" + id + ",\n  {\n" + other + "\n  }\n]";
    }
    void otherInput()
    {
        QFETCH(QByteArray, json);
        const auto quick = CaseListReader::read(json);
        const auto slow = general(json);
        // Declining is allowed for any row, so nothing is asked of the quick reader then.
        if (quick) {
            QVERIFY(slow);
            QCOMPARE(*quick, *slow);
        }
        // Only success is compared here: decodeCases must accept just the texts that the general
        // decode accepts.
        QCOMPARE(RecordCoder::decodeCases(json).has_value(), slow.has_value());
    }
};

PELLANOR_TEST_MAIN(tst_CaseListReader)
#include "tst_CaseListReader.moc"
