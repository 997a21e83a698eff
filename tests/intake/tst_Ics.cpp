/*
 * Builds court cases, turns them into calendar text with Ics::text and checks it in two ways: as
 * unfolded lines against literals, and by piping it to python3 with the icalendar module and
 * comparing what comes back. A machine without that module fails the two tests that need it
 * instead of skipping them. initTestCase fixes the language, the Moscow zone and the clock at
 * 12:00 on 10 March 2025, on which the labels, the UTC times and the age limit for past hearings
 * depend. Escaping and folding also have tests of their own.
 */
#include "Clock.h"
#include "Ics.h"
#include "L10n.h"
#include "TestMain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The distribution's interpreter, where the bootstrap installs the iCalendar module; a python3 found first on
// the PATH (a user's own installation) may lack it.
QString systemPython()
{
    const QString system = QStandardPaths::findExecutable(u"python3"_s, {u"/usr/bin"_s});
    return system.isEmpty() ? QStandardPaths::findExecutable(u"python3"_s) : system;
}

bool systemReaderWorks()
{
    const QString python = systemPython();
    // The path is tested first, so nothing is started when no python3 was found. A start failure,
    // a crash or a failed import gives a nonzero result and counts as no reader.
    return !python.isEmpty() && QProcess::execute(python, {u"-c"_s, u"import icalendar"_s}) == 0;
}

} // namespace

// The hearings calendar: which hearings become events, their fields, escaping and folding, and that a real
// iCalendar reader accepts the result.
class tst_Ics : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    const QTimeZone m_zone{"Europe/Moscow"};

    QDateTime local(QDate d, QTime t) const { return QDateTime(d, t, m_zone); }

    // Undoes folding by removing each line break that is followed by a space, which has to come
    // before the split into lines. Text ending in a line break leaves an empty last piece, which
    // is dropped.
    static QStringList unfolded(const QString &text)
    {
        QString joined = text;
        joined.replace(u"\r\n "_s, QString());
        QStringList lines = joined.split(u"\r\n"_s);
        if (lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        Langs::setCurrent(Lang::en);
        Clock::setTimeZone(m_zone);
        Clock::setNow(local(QDate(2025, 3, 10), QTime(12, 0)));
    }

    void choosesHearings()
    {
        CourtCase active = CourtCase::blank();
        active.number = u"А40-1/2025"_s;
        active.title = u"Debt"_s;
        active.court = u"Arbitration court, Moscow"_s;
        active.judge = u"Ivanova"_s;
        active.plaintiff = u"Alpha"_s;
        Hearing timed = Hearing::create(local(QDate(2025, 3, 15), QTime(10, 0)));
        timed.room = u"5"_s;
        timed.kind = u"Preliminary"_s;
        Hearing allDay = Hearing::create(local(QDate(2025, 3, 20), QTime(0, 0)), false);
        Hearing postponed = Hearing::create(local(QDate(2025, 3, 16), QTime(9, 0)));
        postponed.postponed = true;
        // 7 February is 31 days before the fixed date and 9 February is 29, so the limit on past
        // hearings is expected between them.
        Hearing old31 = Hearing::create(local(QDate(2025, 2, 7), QTime(11, 0)));
        Hearing old29 = Hearing::create(local(QDate(2025, 2, 9), QTime(11, 0)));
        active.hearings = {timed, allDay, postponed, old31, old29};
        CourtCase archived = CourtCase::blank();
        archived.archived = true;
        archived.hearings = {Hearing::create(local(QDate(2025, 4, 1), QTime(9, 0)))};

        const Ics::Calendar cal = Ics::text({archived, active});
        // timed, allDay and old29 remain: the postponed hearing, the one 31 days back and the
        // archived case's hearing are left out, though that last one is in the future.
        QCOMPARE(cal.events, 3);
        const QStringList lines = unfolded(cal.text);
        QVERIFY(cal.text.endsWith(u"END:VCALENDAR\r\n"_s));
        QCOMPARE(lines.mid(0, 5),
                 (QStringList{u"BEGIN:VCALENDAR"_s, u"VERSION:2.0"_s, u"PRODID:-//Pellanor//RU"_s,
                              u"CALSCALE:GREGORIAN"_s, u"X-WR-CALNAME:Pellanor"_s}));
        QVERIFY(lines.contains(u"DTSTART:20250315T070000Z"_s));
        // A timed event lasts one hour from its start; 10:00 in Moscow is 07:00 UTC.
        QVERIFY(lines.contains(u"DTEND:20250315T080000Z"_s));
        QVERIFY(lines.contains(u"DTSTART;VALUE=DATE:20250320"_s));
        // The end date of an all-day event is exclusive in iCalendar, so one day ends on the next
        // date.
        QVERIFY(lines.contains(u"DTEND;VALUE=DATE:20250321"_s));
        QVERIFY(lines.contains(u"DTSTAMP:20250310T090000Z"_s));
        QVERIFY(lines.contains(u"SUMMARY:А40-1/2025 — Debt"_s));
        QVERIFY(lines.contains(u"LOCATION:Arbitration court\\, Moscow\\, room 5"_s));
        QVERIFY(lines.contains(u"DESCRIPTION:Preliminary\\nJudge: Ivanova\\nPlaintiff: Alpha"_s));
        QVERIFY(
            lines.contains(u"UID:"_s + timed.id.toString(QUuid::WithoutBraces).toUpper() + u"@pellanor"_s));
        // Three events with two reminders each, one a day and one two hours before.
        QCOMPARE(lines.count(u"BEGIN:VALARM"_s), 6);
        QCOMPARE(lines.count(u"TRIGGER:-P1D"_s), 3);
        QCOMPARE(lines.count(u"TRIGGER:-PT2H"_s), 3);
        QVERIFY(!cal.text.contains(u"20250207"_s));
        QVERIFY(cal.text.contains(u"20250209"_s));

        // A real iCalendar reader takes the file, with every event and both reminders.
        QVERIFY2(systemReaderWorks(),
                 "the system's python3 with its icalendar module is needed (scripts/bootstrap)");
        QProcess reader;
        reader.start(systemPython(), {u"-c"_s, uR"(import sys, icalendar
cal = icalendar.Calendar.from_ical(sys.stdin.buffer.read())
events = cal.walk('VEVENT')
print(len(events), sum(len(e.walk('VALARM')) for e in events), events[0]['LOCATION'], sep='|'))"_s});
        reader.write(cal.text.toUtf8());
        // The script reads to the end of its input, so without this it would keep waiting and the
        // test would time out.
        reader.closeWriteChannel();
        QVERIFY(reader.waitForFinished(TestMain::hangGuardMs));
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(),
                 u"3|6|Arbitration court, Moscow, room 5"_s);
    }

    void realReaderKeepsLongNonLatinTexts()
    {
        QVERIFY2(systemReaderWorks(),
                 "the system's python3 with its icalendar module is needed (scripts/bootstrap)");
        CourtCase c = CourtCase::blank();
        c.number = u"ԵԴ/1234/02/24"_s;
        c.title = u"Հայց՝ պարտքի բռնագանձման մասին, ըստ վարկային պայմանագրի, տույժերով և տոկոսներով"_s;
        c.plaintiff = u"ООО «Северные линии»\r\nи партнёры; представитель — Иванов, И. И."_s;
        Hearing h = Hearing::create(local(QDate(2025, 3, 20), QTime(11, 30)));
        h.kind = u"Судебное заседание по рассмотрению дела по существу с вызовом сторон и свидетелей"_s;
        c.hearings = {h};
        const QString text = Ics::text({c}).text;
        // The limit is in UTF-8 bytes, not characters: Cyrillic and Armenian letters take two
        // each.
        for (const QString &line : text.split(u"\r\n"_s))
            QVERIFY2(line.toUtf8().size() <= 75, qPrintable(line));
        QProcess reader;
        // The script writes UTF-8 bytes itself, so the result does not depend on the locale's
        // encoding; the \x1e between the fields occurs in neither text.
        reader.start(systemPython(), {u"-c"_s, uR"(import sys, icalendar
cal = icalendar.Calendar.from_ical(sys.stdin.buffer.read())
e = cal.walk('VEVENT')[0]
sys.stdout.buffer.write((str(e['SUMMARY']) + '\x1e' + str(e['DESCRIPTION'])).encode())
)"_s});
        reader.write(text.toUtf8());
        reader.closeWriteChannel();
        QVERIFY(reader.waitForFinished(TestMain::hangGuardMs));
        const QStringList fields = QString::fromUtf8(reader.readAllStandardOutput()).split(QChar(0x1e));
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields.at(0), c.number + u" — "_s + c.title);
        // The plaintiff's CR LF comes back as one line feed.
        QCOMPARE(fields.at(1),
                 h.kind + u"\nPlaintiff: ООО «Северные линии»\nи партнёры; представитель — Иванов, И. И."_s);
    }

    void emptyFields()
    {
        CourtCase c = CourtCase::blank();
        c.title = u"Only title"_s;
        c.hearings = {Hearing::create(local(QDate(2025, 3, 11), QTime(9, 0)))};
        QStringList lines = unfolded(Ics::text({c}).text);
        QVERIFY(lines.contains(u"SUMMARY:Only title"_s));
        c.title.clear();
        lines = unfolded(Ics::text({c}).text);
        // With number and title both empty the property is still written, with no value and no
        // dash.
        QVERIFY(lines.contains(u"SUMMARY:"_s));
        QVERIFY(lines.contains(u"LOCATION:"_s));
        QVERIFY(lines.contains(u"DESCRIPTION:"_s));
        const Ics::Calendar none = Ics::text({});
        QCOMPARE(none.events, 0);
        // Five header lines and END:VCALENDAR.
        QCOMPARE(unfolded(none.text).size(), 6);
    }

    // CR, LF and the pair CR LF each become one \n.
    void escaping() { QCOMPARE(Ics::escape(u"a\\b;c,d\ne\rf\r\ng"_s), u"a\\\\b\\;c\\,d\\ne\\nf\\ng"_s); }

    // The expected first lines hold at most 73 bytes. Of the Cyrillic letters, two bytes each, 36
    // make 72 and a 37th would make 74, so the break comes early.
    void folding_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("physical");
        QTest::newRow("ascii 100") << QString(100, u'a')
                                   << QStringList{QString(73, u'a'), u" "_s + QString(27, u'a')};
        QTest::newRow("cyrillic") << QString(40, u'ж')
                                  << QStringList{QString(36, u'ж'), u" "_s + QString(4, u'ж')};
        QTest::newRow("empty") << QString() << QStringList{QString()};
        QTest::newRow("exact") << QString(73, u'b') << QStringList{QString(73, u'b')};
        // A flag is one character of 8 bytes: it moves to the next line whole.
        QTest::newRow("grapheme") << QString(70, u'c') + u"🇦🇲"_s << QStringList{QString(70, u'c'), u" 🇦🇲"_s};
    }
    void folding()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, physical);
        QCOMPARE(Ics::fold(line).split(u"\r\n"_s), physical);
    }
};

PELLANOR_TEST_MAIN(tst_Ics)
#include "tst_Ics.moc"
