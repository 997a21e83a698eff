#include "CaseParser.h"
#include "PatternCache.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <atomic>
#include <iterator>
#include <thread>
#include <vector>

// Whole acts against the result a reader takes from them: each tests/fixtures/acts/NAME.txt has NAME.json
// beside it with every field of the parsed act. Dates are local: "actDate" a day, "hearing" a day or a day
// and a time. CTest runs each act as an entry of its own (golden_NAME: "parse:NAME"); with
// PELLANOR_GOLDEN_REWRITE=1 in the environment each act's NAME.json is written from what the parser gives,
// for review in the diff, instead of compared. Each act lengthened in its middle by pages of reasons, past
// what the parser reads of a long act, gives what the act itself gives.
class tst_CaseParserGolden : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void warmUpCompilesWhatActsNeed();
    void parse_data();
    void parse();
    void everyActHasAnEntry();
    void sameResultOnEveryThread();
    void longActsAsTheActsThemselves();
};

namespace {

const QString actsFolder = QStringLiteral(PELLANOR_FIXTURES "/acts");

QStringList actNames()
{
    QStringList names;
    for (const QString &file : QDir(actsFolder).entryList({u"*.txt"_qs}, QDir::Files, QDir::Name))
        names.append(file.chopped(4));
    return names;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString dayText(const std::optional<QDateTime> &d)
{
    return d ? d->toLocalTime().date().toString(Qt::ISODate) : QString();
}

QString hearingText(const ParsedAct &act)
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

const char *const fields[] = {"number",         "court",  "judge",         "title",   "plaintiff",
                              "defendant",      "others", "actType",       "actDate", "hearing",
                              "hearingHasTime", "room",   "isPostponement"};

// The expected file for `act`, in the fields' order with two-space indents, as the files are kept.
QByteArray expectedFile(const ParsedAct &act)
{
    const auto orNull = [](const QString &t) { return t.isEmpty() ? QJsonValue() : QJsonValue(t); };
    const QJsonObject values{{u"number"_qs, act.number},
                             {u"court"_qs, act.court},
                             {u"judge"_qs, act.judge},
                             {u"title"_qs, act.title},
                             {u"plaintiff"_qs, act.plaintiff},
                             {u"defendant"_qs, act.defendant},
                             {u"others"_qs, act.others},
                             {u"actType"_qs, act.actType},
                             {u"actDate"_qs, orNull(dayText(act.actDate))},
                             {u"hearing"_qs, orNull(hearingText(act))},
                             {u"hearingHasTime"_qs, act.hearingHasTime},
                             {u"room"_qs, act.room},
                             {u"isPostponement"_qs, act.isPostponement}};
    QByteArray out = "{\n";
    for (const char *key : fields) {
        // One value as JSON: an array of it, written compactly, without its brackets.
        const QByteArray value =
            QJsonDocument(QJsonArray{values.value(QLatin1String(key))}).toJson(QJsonDocument::Compact);
        out += "  \"" + QByteArray(key) + "\": " + value.mid(1, value.size() - 2);
        out += key == fields[std::size(fields) - 1] ? "\n" : ",\n";
    }
    return out + "}\n";
}

} // namespace

// The warm-up compiles ahead what acts need: parsing every act of the corpus afterwards compiles few patterns
// more. Runs first in its process, before any other parse.
void tst_CaseParserGolden::warmUpCompilesWhatActsNeed()
{
    const qsizetype before = PatternCache::cacheSize();
    CaseParser::warmUp();
    const qsizetype warm = PatternCache::cacheSize();
    for (const QString &name : actNames())
        CaseParser::parse(QString::fromUtf8(readAll(actsFolder + u'/' + name + u".txt")));
    const qsizetype all = PatternCache::cacheSize();
    // What a whole corpus needs beyond the warm-up is its rarer kinds' own: no more than a third.
    QVERIFY2(3 * (warm - before) >= 2 * (all - before),
             qPrintable(u"%1 of %2 patterns"_qs.arg(warm - before).arg(all - before)));
}

void tst_CaseParserGolden::parse_data()
{
    QTest::addColumn<QString>("name");
    const QStringList names = actNames();
    QVERIFY2(!names.isEmpty(), qPrintable(actsFolder));
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void tst_CaseParserGolden::parse()
{
    QFETCH(QString, name);
    const QString actText = QString::fromUtf8(readAll(actsFolder + u'/' + name + u".txt"));
    if (qEnvironmentVariableIntValue("PELLANOR_GOLDEN_REWRITE") == 1) {
        QFile out(actsFolder + u'/' + name + u".json");
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(out.write(expectedFile(CaseParser::parse(actText))) > 0);
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readAll(actsFolder + u'/' + name + u".json"), &error);
    QVERIFY2(error.error == QJsonParseError::NoError && doc.isObject(), qPrintable(name + u".json"));
    const QJsonObject expected = doc.object();
    for (const char *key : fields)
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
    if (act.actDate)
        QCOMPARE(act.actDate->toLocalTime().time(), QTime(0, 0));
    QCOMPARE(hearingText(act), text(expected, "hearing"));
    QCOMPARE(act.hearingHasTime, expected.value(u"hearingHasTime"_qs).toBool());
    QCOMPARE(act.room, text(expected, "room"));
    QCOMPARE(act.isPostponement, expected.value(u"isPostponement"_qs).toBool());
    // Parsing the same text again gives the same result.
    QCOMPARE(CaseParser::parse(actText), act);
}

// An act without its CTest entry would only run in the whole-table run: the build lists every act.
void tst_CaseParserGolden::everyActHasAnEntry()
{
    QStringList listed = QStringLiteral(PELLANOR_GOLDEN_ACTS).split(u',', Qt::SkipEmptyParts);
    listed.sort();
    QCOMPARE(listed, actNames());
    for (const QString &name : listed)
        QVERIFY2(QFile::exists(actsFolder + u'/' + name + u".json"), qPrintable(name));
}

void tst_CaseParserGolden::sameResultOnEveryThread()
{
    QStringList texts;
    QList<ParsedAct> expected;
    for (const QString &name : actNames()) {
        texts.append(QString::fromUtf8(readAll(actsFolder + u'/' + name + u".txt")));
        expected.append(CaseParser::parse(texts.last()));
    }
    std::atomic<int> mismatches{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 6; ++t) {
        workers.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (qsizetype i = 0; i < texts.size(); ++i) {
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

// Each act with pages of reasons in its middle, beyond what the parser reads whole: the head and the tail it
// reads of the long act hold every field the act itself gives. Notices and summons are left out: they are a
// page long by nature, and their signature date, which a long act never has, is looked for only near the top.
void tst_CaseParserGolden::longActsAsTheActsThemselves()
{
    const QStringList pageLong = {u"arbitration_notice_labels"_qs, u"arbitration_notice_numeric"_qs,
                                  u"court_schedule_page"_qs,       u"district_default_hyphen_city"_qs,
                                  u"district_notice"_qs,           u"district_summons_august"_qs,
                                  u"district_summons_labels"_qs};
    const QString reasons =
        u"Суд, исследовав материалы дела и оценив доводы лиц, участвующих в деле, в их "
        u"совокупности и взаимной связи, приходит к следующим выводам по существу спора.\n"_qs;
    const qsizetype padding = CaseParser::headCharacters + CaseParser::tailCharacters;
    QString middle;
    while (middle.size() < padding)
        middle += reasons;
    middle.chop(1);
    int checked = 0;
    for (const QString &name : actNames()) {
        if (pageLong.contains(name))
            continue;
        const QString act = QString::fromUtf8(readAll(actsFolder + u'/' + name + u".txt"));
        QStringList lines = act.split(u'\n');
        // Between two paragraphs of the act's middle, after a sentence's end.
        qsizetype at = std::max<qsizetype>(1, lines.size() / 2);
        while (at < lines.size() && !lines[at - 1].trimmed().endsWith(u'.'))
            ++at;
        lines.insert(at, middle);
        QVERIFY2(CaseParser::parse(lines.join(u'\n')) == CaseParser::parse(act), qPrintable(name));
        ++checked;
    }
    QVERIFY(checked >= 30);
}

PELLANOR_TEST_MAIN(tst_CaseParserGolden)
#include "tst_CaseParserGolden.moc"
