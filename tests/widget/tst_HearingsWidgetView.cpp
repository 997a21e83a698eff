/*
 * Builds the hearings view from hand-made entries and checks three things it exposes: the rows it
 * prepared, the flat list of texts, and a grabbed image. Each case starts from init(), which fixes
 * the clock at m_now and the zone at UTC, so "today" and the day texts don't depend on the
 * machine. item() and eight() supply the hearings, each paired with its case, and the data
 * functions feed the test of the same name. Expected labels are looked up with L(), so they follow
 * the language in force.
 */
#include "TestHome.h"
#include "TestMain.h"

#include "Clock.h"
#include "HearingsWidgetView.h"
#include "L10n.h"

#include <QImage>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The hearings widget at each size: rows, columns, times of today and later, and the empty state.
class tst_HearingsWidgetView : public QObject
{
    Q_OBJECT

    const QDateTime m_now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

    // Hours count from m_now, noon on 10 March: 3 gives 15:00 the same day, 24 gives noon on the
    // 11th. The hearing is put into the case's own list as well as returned beside it, so both
    // halves of the pair agree.
    UpcomingHearing item(const QString &number, const QString &title, qint64 hours, bool hasTime = true) const
    {
        CourtCase c = CourtCase::blank();
        c.number = number;
        c.title = title;
        Hearing h = Hearing::create(m_now.addSecs(hours * 3600), hasTime);
        c.hearings = {h};
        return {c, h};
    }

    // Eight is one more than the seven rows of the large size, so every size has to cut the list.
    // The first hearing is 24 hours ahead and the last is on 18 March, so none of them falls on
    // today.
    QList<UpcomingHearing> eight() const
    {
        QList<UpcomingHearing> out;
        for (int i = 0; i < 8; ++i)
            out.append(item(u"A%1"_s.arg(i), u"Subject %1"_s.arg(i), 24 * (i + 1)));
        return out;
    }

private Q_SLOTS:
    void init()
    {
        TestHome::clear();
        Clock::setTimeZone(QTimeZone::utc());
        Clock::setNow(m_now);
    }

    void families_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("dateWidth");
        QTest::addColumn<bool>("secondLine");
        // The small size is the only one without the subject line, so its rows carry three texts
        // instead of four.
        QTest::newRow("small") << WidgetFamily::systemSmall << 2 << 52 << false;
        QTest::newRow("medium") << WidgetFamily::systemMedium << 3 << 64 << true;
        QTest::newRow("large") << WidgetFamily::systemLarge << 7 << 64 << true;
    }

    void families()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(int, rows);
        QFETCH(int, dateWidth);
        QFETCH(bool, secondLine);
        HearingsWidgetView view(HEntry(m_now, eight()), family);
        QCOMPARE(view.rows().size(), rows);
        QCOMPARE(HearingsLayout::dateColumnWidth(family), dateWidth);
        for (int i = 0; i < rows; ++i) {
            const HearingRow &r = view.rows().at(i);
            QCOMPARE(r.number, u"A%1"_s.arg(i)); // entry order
            QCOMPARE(r.subject.has_value(), secondLine);
            QVERIFY(!r.day.isEmpty());
            QVERIFY(!r.time.isEmpty());
            QVERIFY(!r.today);
        }
        QCOMPARE(view.texts().first(), L(u"w.hearings"_s));
        // One heading, then day, time and number for each row, plus the subject where there is a
        // second line: 1 + 2 * 3 = 7 for small, 1 + 3 * 4 = 13 for medium, 1 + 7 * 4 = 29 for
        // large.
        QCOMPARE(view.texts().size(), 1 + rows * (secondLine ? 4 : 3));

        const QSize size = WidgetFamilies::size(family) - QSize(24, 24);
        view.setFixedSize(size);
        // The pixmap from grab() is scaled by the device pixel ratio, so the size comparison below
        // holds only at a ratio of 1.
        const QImage image = view.grab().toImage();
        QCOMPARE(image.size(), size);
        // A picture filled with one colour would make these two pixels equal, so this fails when
        // nothing was drawn.
        QVERIFY(image.pixel(2, size.height() / 2) != image.pixel(size.width() - 2, size.height() - 2));
    }

    void rowTexts_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<qint64>("hours");
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<QStringList>("caseLines");
        QTest::addColumn<bool>("today");
        QTest::newRow("timed today") << u"A40-1/2026"_s << qint64(3) << true
                                     << QStringList{u"A40-1/2026"_s, u"Debt"_s} << true;
        QTest::newRow("timed tomorrow")
            << u"A40-1/2026"_s << qint64(24) << true << QStringList{u"A40-1/2026"_s, u"Debt"_s} << false;
        QTest::newRow("no time of day")
            << u"A40-1/2026"_s << qint64(24) << false << QStringList{u"A40-1/2026"_s, u"Debt"_s} << false;
        // With an empty number the row shows the subject in its place, so the first line is never
        // blank.
        QTest::newRow("no number: the subject twice")
            << QString() << qint64(24) << true << QStringList{u"Debt"_s, u"Debt"_s} << false;
    }

    void rowTexts()
    {
        QFETCH(QString, number);
        QFETCH(qint64, hours);
        QFETCH(bool, hasTime);
        QFETCH(QStringList, caseLines);
        QFETCH(bool, today);
        HearingsWidgetView view(HEntry(m_now, {item(number, u"Debt"_s, hours, hasTime)}),
                                WidgetFamily::systemMedium);
        const HearingRow &r = view.rows().first();
        QCOMPARE(r.time.isEmpty(), !hasTime);
        QVERIFY2(r.time.count(u':') <= 1, qPrintable(r.time)); // hour and minute only
        QCOMPARE(r.today, today);
        // The subject can be dereferenced because the medium size always fills it, as families()
        // checks.
        QCOMPARE(QStringList({r.number, *r.subject}), caseLines);
        // The day is copied from the row itself, so this list proves the order of the texts, not
        // the wording of the day.
        QStringList expected{L(u"w.hearings"_s), r.day};
        // A hearing without a time adds no empty string: the list then has four texts instead of
        // five.
        if (hasTime)
            expected.append(r.time);
        expected += caseLines;
        QCOMPARE(view.texts(), expected);
    }

    void dayInTheInterfaceLanguage()
    {
        Langs::setCurrent(Lang::ru);
        // Each view is built after the language is set; a view that already exists is not expected
        // to change its texts.
        HearingsWidgetView view(HEntry(m_now, {item(u"1"_s, u"x"_s, 24)}), WidgetFamily::systemSmall);
        // Only the day number and the start of the month name are required, which leaves word
        // order and the month's ending open.
        QVERIFY2(view.rows().first().day.contains(u"11"_s) && view.rows().first().day.contains(u"мар"_s),
                 qPrintable(view.rows().first().day));
        Langs::setCurrent(Lang::en);
        HearingsWidgetView english(HEntry(m_now, {item(u"1"_s, u"x"_s, 24)}), WidgetFamily::systemSmall);
        QCOMPARE(english.rows().first().day, u"Mar 11"_s);
    }

    void emptyState()
    {
        HearingsWidgetView view(HEntry(m_now, {}), WidgetFamily::systemMedium);
        // The heading stays when there are no hearings, and one line of text takes the place of
        // the rows.
        QCOMPARE(view.texts(), (QStringList{L(u"w.hearings"_s), L(u"w.none"_s)}));
        view.setFixedSize(340, 146);
        QVERIFY(!view.grab().toImage().isNull());
    }
};

PELLANOR_TEST_MAIN(tst_HearingsWidgetView, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_HearingsWidgetView.moc"
