/*
 * Checks how RecordCoder turns JSON into cases and tasks and back, together with the IsoDate and
 * UuidText parsers it shares its strictness with. Tests named with a _data twin run once per row
 * of that table; the others build one document or record and follow it through decoding, encoding
 * or both. The clock is fixed around each test, so a stamp filled in for a missing date can be
 * compared exactly. Cases are read strictly, while some task members fall back to defaults.
 */
#include "Clock.h"
#include "IsoDate.h"
#include "RecordCoder.h"
#include "TestMain.h"
#include "UuidText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The shared coder: strict dates and UUIDs, defaults per key, and one bad record failing the whole document.
class tst_RecordCoder : public QObject
{
    Q_OBJECT

private:
    // The 250 ms are deliberate: a stamp that kept them would differ from m_stamp, so the tests
    // can tell a floored time from the raw clock.
    const QDateTime m_now = QDateTime(QDate(2026, 3, 5), QTime(10, 15, 30, 250), Qt::UTC);
    // What a record without a stamp gets: now in whole seconds, as it will be saved.
    const QDateTime m_stamp = QDateTime(QDate(2026, 3, 5), QTime(10, 15, 30), Qt::UTC);

private Q_SLOTS:
    // Qt Test calls this before each test and each data row, so records decoded without dates get
    // a known time.
    void init() { Clock::setNow(m_now); }
    void cleanup() { Clock::setNow(std::nullopt); }

    // One shape passes: ASCII digits, a capital T and Z, whole seconds. Other spellings of the
    // same moment, such as an offset of +00:00, are refused too, and so are dates the calendar
    // does not have.
    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("whole seconds") << u"2025-02-28T09:30:00Z"_s << true;
        // 2024 has a 29 February and 2025 has not, so this row and "no leap day" show that the day
        // is checked against its year and not only against its month.
        QTest::newRow("leap day") << u"2024-02-29T23:59:59Z"_s << true;
        QTest::newRow("fraction") << u"2025-02-28T09:30:00.5Z"_s << false;
        QTest::newRow("milliseconds") << u"2025-02-28T09:30:00.000Z"_s << false;
        QTest::newRow("offset") << u"2025-02-28T09:30:00+00:00"_s << false;
        QTest::newRow("no zone") << u"2025-02-28T09:30:00"_s << false;
        QTest::newRow("lower-case z") << u"2025-02-28T09:30:00z"_s << false;
        QTest::newRow("lower-case t") << u"2025-02-28t09:30:00Z"_s << false;
        QTest::newRow("space") << u"2025-02-28 09:30:00Z"_s << false;
        QTest::newRow("no leap day") << u"2025-02-29T09:30:00Z"_s << false;
        QTest::newRow("day 31 of April") << u"2025-04-31T09:30:00Z"_s << false;
        QTest::newRow("hour 24") << u"2025-02-28T24:00:00Z"_s << false;
        QTest::newRow("leap second") << u"2016-12-31T23:59:60Z"_s << false;
        QTest::newRow("date only") << u"2025-02-28"_s << false;
        // U+FF10 counts as a decimal digit in Unicode, so a parser asking QChar::isDigit would
        // take it. The text has the expected 20 characters, which leaves the digit itself as the
        // reason to refuse it.
        QTest::newRow("full-width digit") << u"2025-02-28T09:30:0\uFF10Z"_s << false;
    }
    // Each text goes through both overloads, UTF-16 and bytes, which must agree on refusals as
    // well as on values. An accepted text must also come back unchanged from format.
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto d = IsoDate::parse(text);
        QCOMPARE(d.has_value(), valid);
        // QCOMPARE leaves the function when it fails, so a valid row reaches this point only with
        // a value in d.
        if (valid)
            QCOMPARE(QString::fromLatin1(IsoDate::format(*d)), text);
        // Read from bytes, as the case file reader does: UTF-8 beyond ASCII never reads as a digit.
        QCOMPARE(IsoDate::parse(QLatin1StringView(text.toUtf8())), d);
    }

    // Fractions go down to the earlier second, also before 1970. Here -1500 ms becomes -2 s, which
    // is 23:59:58; cutting toward zero would give -1 s and 23:59:59.
    void datesFloorFractions()
    {
        const QDateTime before = QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC); // 1969-12-31T23:59:58.5
        QCOMPARE(IsoDate::format(before), "1969-12-31T23:59:58Z"_ba);
        QCOMPARE(IsoDate::format(m_now), "2026-03-05T10:15:30Z"_ba);
    }

    // Only the bare form of 36 characters with hyphens is accepted, in either letter case.
    void uuids_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper") << u"1B4E28BA-2FA1-11D2-883F-0016D3CCA427"_s << true;
        QTest::newRow("lower") << u"1b4e28ba-2fa1-11d2-883f-0016d3cca427"_s << true;
        // QUuid writes braces by default, so text taken straight from QUuid::toString() does not
        // parse here.
        QTest::newRow("braces") << u"{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}"_s << false;
        QTest::newRow("no hyphens") << u"1B4E28BA2FA111D2883F0016D3CCA427"_s << false;
        QTest::newRow("bad digit") << u"1B4E28BA-2FA1-11D2-883F-0016D3CCA42G"_s << false;
        // This has 35 characters, but the accented letter takes two bytes in UTF-8, so the byte
        // overload sees exactly 36. A length check alone would let it through there.
        QTest::newRow("accented letter") << u"1B4E28BA-2FA1-11D2-883F-0016D3CCA4\u00E9"_s << false;
        QTest::newRow("full-width digit") << u"1B4E28BA-2FA1-11D2-883F-0016D3CCA42\uFF10"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    // Letter case is not kept: a lower-case id parses, and toString gives it back in capitals.
    void uuids()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto id = UuidText::parse(text);
        QCOMPARE(id.has_value(), valid);
        if (valid)
            QCOMPARE(UuidText::toString(*id), text.toUpper());
        // The byte array made by toUtf8 lives until the end of this statement, which is as long as
        // the view into it is used.
        QCOMPARE(UuidText::parse(QLatin1StringView(text.toUtf8())), id);
    }

    // The id is the one member given, so everything else checked here is a default: empty texts
    // and lists, not archived, and the clock's whole second for the dates.
    void caseWithOnlyIdTakesDefaults()
    {
        const auto cases = RecordCoder::decodeCases(R"([{"id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427"}])");
        QVERIFY(cases);
        QCOMPARE(cases->size(), 1);
        const CourtCase &c = cases->first();
        QCOMPARE(UuidText::toString(c.id), u"1B4E28BA-2FA1-11D2-883F-0016D3CCA427"_s);
        for (const QString *s :
             {&c.number, &c.court, &c.title, &c.judge, &c.plaintiff, &c.defendant, &c.others, &c.notes})
            QVERIFY(s->isEmpty());
        QVERIFY(c.hearings.isEmpty());
        QVERIFY(c.attachments.isEmpty());
        QVERIFY(!c.archived);
        QCOMPARE(c.created, m_stamp);
        QCOMPARE(c.updated, c.created);
    }

    // An explicit null counts as an absent member, for texts, lists, flags, dates and optionals
    // alike.
    void nullsTakeDefaults()
    {
        const QByteArray json =
            R"([{"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","number":null,"hearings":null,
            "archived":null,"created":"2025-01-02T03:04:05Z","updated":null,
            "attachments":[{"name":"Ruling","file":null,"link":null,"actDate":null}]}])";
        const auto cases = RecordCoder::decodeCases(json);
        QVERIFY(cases);
        const CourtCase &c = cases->first();
        QVERIFY(c.number.isEmpty());
        // A missing "updated" follows the record's own "created", here 2025-01-02T03:04:05Z, and
        // not the clock.
        QCOMPARE(c.updated, c.created);
        QCOMPARE(c.created, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC));
        const CaseAttachment &a = c.attachments.first();
        // The attachment has no id in the JSON, so the decoder has to make one.
        QVERIFY(!a.id.isNull());
        QVERIFY(!a.file && !a.link && !a.actDate);
        QCOMPARE(a.added, m_stamp);
        // Absent optionals are left out when written, never written as null.
        const QByteArray written = RecordCoder::encodeCase(c);
        QVERIFY(!written.contains("\"file\""));
        QVERIFY(!written.contains("\"link\""));
        QVERIFY(!written.contains("\"actDate\""));
        // This searches the whole output. No text in the record contains the word, so a match
        // could only be a written null.
        QVERIFY(!written.contains("null"));
    }

    void hearingDefaults()
    {
        const auto cases = RecordCoder::decodeCases(
            R"([{"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","hearings":[{"date":"2025-05-06T07:00:00Z"}]}])");
        QVERIFY(cases);
        const Hearing &h = cases->first().hearings.first();
        QVERIFY(h.hasTime);
        QVERIFY(!h.postponed);
        QVERIFY(!h.id.isNull());
        // A hearing without an id gets a new one each time it is read.
        const auto again = RecordCoder::decodeCases(RecordCoder::encodeCases({}) + "");
        QVERIFY(again);
        const auto second = RecordCoder::decodeCases(
            R"([{"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","hearings":[{"date":"2025-05-06T07:00:00Z"}]}])");
        // Both reads had identical bytes, so such an id cannot be used to find the same hearing
        // again after another read.
        QVERIFY(second->first().hearings.first().id != h.id);
    }

    void badDocuments_data()
    {
        QTest::addColumn<QByteArray>("json");
        // A sound first case stands before the faulty one in several rows. A decoder that skipped
        // bad records would return a list of one there instead of failing.
        const QByteArray good = R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427"})";
        QTest::newRow("case without id") << ("[" + good + R"(,{"number":"A40-1/2024"}])");
        QTest::newRow("hearing without date")
            << ("[" + good + R"(,{"id":"2B4E28BA-2FA1-11D2-883F-0016D3CCA427","hearings":[{"room":"5"}]}])");
        QTest::newRow("fractional created")
            << ("[" + good +
                R"(,{"id":"2B4E28BA-2FA1-11D2-883F-0016D3CCA427","created":"2025-01-01T00:00:00.123Z"}])");
        QTest::newRow("offset date")
            << R"([{"id":"2B4E28BA-2FA1-11D2-883F-0016D3CCA427","updated":"2025-01-01T03:00:00+03:00"}])"_ba;
        // Values are not converted between types: 5 is no text, and further down 1 is no flag.
        QTest::newRow("number where text")
            << R"([{"id":"2B4E28BA-2FA1-11D2-883F-0016D3CCA427","judge":5}])"_ba;
        QTest::newRow("braced id") << R"([{"id":"{2B4E28BA-2FA1-11D2-883F-0016D3CCA427}"}])"_ba;
        QTest::newRow("flag as number")
            << R"([{"id":"2B4E28BA-2FA1-11D2-883F-0016D3CCA427","archived":1}])"_ba;
        QTest::newRow("attachment not object")
            << R"([{"id":"2B4E28BA-2FA1-11D2-883F-0016D3CCA427","attachments":["x"]}])"_ba;
        // The record itself is fine, but the top level has to be a list.
        QTest::newRow("not a list") << good;
        QTest::newRow("not JSON") << "[{\"id\":"_ba;
        // Zero bytes are an error, unlike an encoded empty list, which hearingDefaults decodes.
        QTest::newRow("empty file") << QByteArray();
    }
    void badDocuments()
    {
        QFETCH(QByteArray, json);
        QString error;
        QVERIFY(!RecordCoder::decodeCases(json, &error));
        QVERIFY(!error.isEmpty());
    }

    // The record holds what an encoder is likely to damage: quotes, control characters, several
    // scripts, slashes and half a surrogate pair. It is compared after the indented and the
    // compact form.
    void roundTripKeepsEverything()
    {
        CourtCase c = CourtCase::blank();
        // blank() stamps the clock's 250 ms, which the written form cannot hold. Whole seconds are
        // set here, or the comparison at the end would fail.
        c.created = QDateTime(QDate(2024, 11, 1), QTime(8, 0), Qt::UTC);
        c.updated = c.created.addSecs(3600);
        c.number = u"А40-12345/2024"_s;
        c.court = u"Арбитражный суд города Москвы"_s;
        c.notes = u"line one\nline \"two\" / Հայերեն 🙂\t\u0001"_s;
        c.title = u"cut inside a pair "_s + QChar(0xD83D); // a lone surrogate, which UTF-8 cannot hold
        Hearing h = Hearing::create(QDateTime(QDate(2025, 3, 12), QTime(10, 30), Qt::UTC));
        h.room = u"зал № 5"_s;
        h.postponed = true;
        c.hearings = {h, Hearing::create(QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC), false)};
        CaseAttachment a;
        a.id = QUuid::createUuid();
        a.name = u"Определение"_s;
        a.file = u"act.pdf"_s;
        a.link = u"https://kad.example/card/1?x=1&y=2"_s;
        a.actDate = QDateTime(QDate(2025, 2, 1), QTime(0, 0), Qt::UTC);
        a.added = c.created;
        c.attachments = {a};

        const QByteArray json = RecordCoder::encodeCases({c});
        // Slashes are written as \/, which JSON allows and readers turn back into a plain slash.
        QVERIFY(json.contains(R"(https:\/\/kad.example\/card\/1)"));
        QVERIFY(json.contains(u"Арбитражный"_s.toUtf8())); // UTF-8, not \u escapes
        QVERIFY(json.contains("pair \\ud83d\""));          // but a lone surrogate is escaped
        QVERIFY(json.contains(UuidText::format(c.id)));
        QVERIFY(json.contains("\n  {\n    \"id\""));
        // indexOf gives the first match. The indentation check above has already found "id", so
        // idPos is not -1, and a missing "number" would give -1 and fail the next check.
        const int idPos = json.indexOf("\"id\""), numberPos = json.indexOf("\"number\"");
        QVERIFY(idPos < numberPos); // declaration order, not sorted
        QVERIFY(QJsonDocument::fromJson(json).isArray());
        const auto back = RecordCoder::decodeCases(json);
        QVERIFY(back);
        QCOMPARE(back->size(), 1);
        QVERIFY(back->first() == c);
        // Equal records must have equal hashes, or QHash and QSet would keep both.
        QCOMPARE(qHash(back->first()), qHash(c));
        // Compact form for the server holds the same records.
        QCOMPARE(
            RecordCoder::decodeCases(RecordCoder::encodeCases({c}, RecordCoder::Style::Compact))->first(), c);
    }

    // The clock gives 10:15:30.250 and the text keeps 10:15:30, so the record read back is not
    // equal to the one in memory. Code comparing the two has to floor the dates first.
    void fractionLostAfterRoundTrip()
    {
        CourtCase c = CourtCase::blank(); // created with the clock's 250 ms
        const auto back = RecordCoder::decodeCase(RecordCoder::encodeCase(c));
        QVERIFY(back);
        QVERIFY(!(*back == c));
        QCOMPARE(back->created, IsoDate::floorToSecond(c.created));
    }

    // The two spellings of é, one code point or e with a combining accent, count as the same text
    // in comparison and hash. The accent still matters: plain "Jose" differs.
    void equalityIsCanonical()
    {
        CourtCase a = CourtCase::blank();
        CourtCase b = a;
        a.judge = u"Jos\u00E9"_s;
        b.judge = u"Jose\u0301"_s;
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        b.judge = u"Jose"_s;
        QVERIFY(a != b);
        // Starting again from a copy leaves the date as the only difference, and a single
        // millisecond is enough.
        b = a;
        b.updated = b.updated.addMSecs(1);
        QVERIFY(a != b);
    }

    // Only the whole numbers 1 to 4 are kept. Anything else gives 1 without failing the list: 2.5
    // is not rounded, and "2" as text is not converted.
    void tasks_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<int>("quadrant");
        QTest::newRow("0") << R"("quadrant":0)"_ba << 1;
        QTest::newRow("5") << R"("quadrant":5)"_ba << 1;
        QTest::newRow("-1") << R"("quadrant":-1)"_ba << 1;
        QTest::newRow("2.5") << R"("quadrant":2.5)"_ba << 1;
        QTest::newRow("text") << R"("quadrant":"2")"_ba << 1;
        QTest::newRow("null") << R"("quadrant":null)"_ba << 1;
        QTest::newRow("1") << R"("quadrant":1)"_ba << 1;
        QTest::newRow("2") << R"("quadrant":2)"_ba << 2;
        QTest::newRow("3") << R"("quadrant":3)"_ba << 3;
        QTest::newRow("4") << R"("quadrant":4)"_ba << 4;
    }
    void tasks()
    {
        QFETCH(QByteArray, member);
        QFETCH(int, quadrant);
        const auto tasks = RecordCoder::decodeTasks("[{" + member + "}]");
        QVERIFY(tasks);
        QCOMPARE(Quadrants::number(tasks->first().quadrant), quadrant);
    }

    // A task needs no member at all, not even the id a case must have.
    void emptyTaskDefaults()
    {
        const auto tasks = RecordCoder::decodeTasks("[{}]");
        QVERIFY(tasks);
        const MatrixTask &t = tasks->first();
        QVERIFY(!t.id.isNull());
        QVERIFY(t.title.isEmpty() && t.notes.isEmpty());
        QCOMPARE(t.quadrant, Quadrant::doNow);
        QVERIFY(!t.done && !t.due);
        QCOMPARE(t.created, m_stamp);
        // A missing "updated" becomes 1970 here, while a case takes its "created". Any later stamp
        // therefore counts as newer than such a task.
        QCOMPARE(t.updated, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    }

    // Members fall into two groups. A wrong type in id, done, title or notes fails the whole list,
    // but an unreadable due, created or updated is treated as absent.
    void lenientTaskMembers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("id number fails list") << R"([{"title":"a"},{"id":5}])"_ba << false;
        QTest::newRow("id not uuid fails") << R"([{"id":"abc"}])"_ba << false;
        QTest::newRow("done 1 fails") << R"([{"done":1}])"_ba << false;
        QTest::newRow("title number fails") << R"([{"title":3}])"_ba << false;
        QTest::newRow("notes list fails") << R"([{"notes":[]}])"_ba << false;
        QTest::newRow("done null") << R"([{"done":null}])"_ba << true;
        QTest::newRow("bad due") << R"([{"due":"tomorrow"}])"_ba << true;
        QTest::newRow("due number") << R"([{"due":5}])"_ba << true;
        QTest::newRow("fractional created") << R"([{"created":"2025-01-01T00:00:00.5Z"}])"_ba << true;
        QTest::newRow("bad updated") << R"([{"updated":false}])"_ba << true;
    }
    void lenientTaskMembers()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto tasks = RecordCoder::decodeTasks(json);
        QCOMPARE(tasks.has_value(), decodes);
        if (decodes) {
            QVERIFY(!tasks->first().due);
            QVERIFY(!tasks->first().done);
        }
    }

    void taskRoundTrip()
    {
        MatrixTask t = MatrixTask::create(u"Подать жалобу / appeal"_s, Quadrant::delegate);
        // Only whole seconds survive writing, so the clock's fraction has to go before the
        // comparison.
        t.created = IsoDate::floorToSecond(t.created);
        QVERIFY(!RecordCoder::encodeTask(t).contains("\"due\""));
        QCOMPARE(*RecordCoder::decodeTask(RecordCoder::encodeTask(t)), t);
        t.due = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
        const QByteArray json = RecordCoder::encodeTask(t);
        // The quadrant is stored as its number, 3 for delegate, so renumbering would change the
        // meaning of files already saved.
        QVERIFY(json.contains("\"quadrant\" : 3"));
        QCOMPARE(*RecordCoder::decodeTask(json), t);
        // Member order does not matter to the reader.
        const auto reordered = RecordCoder::decodeTask(
            QJsonDocument(QJsonDocument::fromJson(json).object()).toJson()); // Qt sorts the keys
        QCOMPARE(*reordered, t);
        MatrixTask u = t;
        u.updated = u.updated.addSecs(1);
        QVERIFY(t != u);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc has to be included
// after it.
PELLANOR_TEST_MAIN(tst_RecordCoder)
#include "tst_RecordCoder.moc"
