/*
 * Checks CaseParser::parse against stored expectations. Each .txt in the acts folder becomes a
 * data row; the row's test reads the text and the .json beside it, makes sure all the expected
 * keys are there, then compares field by field, with dates turned into local-time text. The last
 * test parses the same texts on six threads at once and compares with results taken beforehand on
 * one thread, so state shared between calls would show up as a mismatch.
 */
#include "CaseParser.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

// Whole acts against the result a reader takes from them: each tests/fixtures/acts/NAME.txt has NAME.json
// beside it with every field of the parsed act. Dates are local: "actDate" a day, "hearing" a day or a day
// and a time.
class tst_CaseParserGolden : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void sameResultOnEveryThread();
};

namespace {

const QString actsFolder = QStringLiteral(PELLANOR_FIXTURES "/acts");

QStringList actNames()
{
    QStringList names;
    // Chopping four characters takes off ".txt", so "a.txt" gives "a" and parse() can add either
    // extension.
    for (const QString &file : QDir(actsFolder).entryList({u"*.txt"_qs}, QDir::Files, QDir::Name))
        names.append(file.chopped(4));
    return names;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An unreadable file comes back empty. For a missing .json this fails the JSON check in
    // parse(), which names the file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

[[maybe_unused]] QString dayText(const std::optional<QDateTime> &d)
{
    return d ? d->toLocalTime().date().toString(Qt::ISODate) : QString();
}

[[maybe_unused]] QString hearingText(const ParsedAct &act)
{
    if (!act.hearing)
        return {};
    const QDateTime local = act.hearing->toLocalTime();
    return act.hearingHasTime ? local.toString(u"yyyy-MM-dd'T'HH:mm"_qs) : local.date().toString(Qt::ISODate);
}

QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

} // namespace

void tst_CaseParserGolden::parse_data()
{
    QTest::addColumn<QString>("name");
    const QStringList names = actNames();
    // A wrong fixtures path would otherwise only leave the test without rows.
    QVERIFY2(!names.isEmpty(), qPrintable(actsFolder));
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void tst_CaseParserGolden::parse()
{
    QFETCH(QString, name);
    const QString actText = QString::fromUtf8(readAll(actsFolder + u'/' + name + u".txt"));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readAll(actsFolder + u'/' + name + u".json"), &error);
    QVERIFY2(error.error == QJsonParseError::NoError && doc.isObject(), qPrintable(name + u".json"));
    const QJsonObject expected = doc.object();
    // A missing key reads as an empty string or false, which would compare equal to a field the
    // parser left unset, so presence is checked first.
    for (const char *key : {"number", "court", "judge", "title", "plaintiff", "defendant", "others",
                            "actType", "actDate", "hearing", "hearingHasTime", "room", "isPostponement"})
        QVERIFY2(expected.contains(QLatin1String(key)), key);

    const ParsedAct act = CaseParser::parse(actText);

    QCOMPARE(act.number, text(expected, "number"));
    QCOMPARE(act.court, text(expected, "court"));
    QCOMPARE(act.judge, text(expected, "judge"));
    QCOMPARE(act.actType, text(expected, "actType"));
    QCOMPARE(act.title, text(expected, "title"));
    QCOMPARE(act.plaintiff, text(expected, "plaintiff"));
    QCOMPARE(act.defendant, text(expected, "defendant"));
    QCOMPARE(act.others, text(expected, "others"));
    QCOMPARE(dayText(act.actDate), text(expected, "actDate"));
    // dayText() drops the time, so local midnight is checked separately.
    if (act.actDate)
        QCOMPARE(act.actDate->toLocalTime().time(), QTime(0, 0));
    QCOMPARE(hearingText(act), text(expected, "hearing"));
    QCOMPARE(act.hearingHasTime, expected.value(u"hearingHasTime"_qs).toBool());
    QCOMPARE(act.room, text(expected, "room"));
    QCOMPARE(act.isPostponement, expected.value(u"isPostponement"_qs).toBool());
    // Parsing the same text again gives the same result.
    QCOMPARE(CaseParser::parse(actText), act);
}

void tst_CaseParserGolden::sameResultOnEveryThread()
{
    QStringList texts;
    QList<ParsedAct> expected;
    for (const QString &name : actNames()) {
        texts.append(QString::fromUtf8(readAll(actsFolder + u'/' + name + u".txt")));
        expected.append(CaseParser::parse(texts.last()));
    }
    // The workers only count; the comparison that can fail the test waits until they are joined.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 6; ++t) {
        workers.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (qsizetype i = 0; i < texts.size(); ++i) {
                    // Each thread starts at another text: with five texts, thread 2 goes 2, 3, 4,
                    // 0, 1. Different acts are thus likely to be parsed at the same moment.
                    const qsizetype k = (i + t) % texts.size();
                    if (!(CaseParser::parse(texts.at(k)) == expected.at(k)))
                        ++mismatches;
                }
            }
        });
    }
    for (auto &w : workers)
        w.join();
    QCOMPARE(mismatches.load(), 0);
}

QTEST_GUILESS_MAIN(tst_CaseParserGolden)
#include "tst_CaseParserGolden.moc"
