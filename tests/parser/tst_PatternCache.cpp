/*
 * Checks regular expression searches made through CaseParser and PatternCache: what a search sees
 * when limited to a window, how groups and replacements come out, and what happens with patterns
 * that do not compile or take too long. Table tests feed one row at a time into a single call,
 * while the others use fixed texts. The cache size, the list of bad patterns and the count of
 * abandoned searches outlive a single test, so tests that expect a given growth read the value
 * first and compare the difference.
 */
#include "CaseParser.h"
#include "PatternCache.h"
#include "TestMain.h"

#include <QTest>

#include <thread>
#include <vector>

class tst_PatternCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void window_data();
    void window();
    void groups();
    void badPatternIsListedEachTime();
    void caseFlagMakesSeparateEntries();
    void replaceAll_data();
    void replaceAll();
    void allMatches();
    void runawaySearchCountsAsNoMatch();
    void sharedAcrossThreads();
};

void tst_PatternCache::window_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<qsizetype>("to");       // -1: no end given
    QTest::addColumn<qsizetype>("location"); // -1: no match
    QTest::addColumn<qsizetype>("length");

    // The row without limits: the first of two equal matches wins.
    QTest::newRow("whole text") << u"abc abc"_qs << u"abc"_qs << qsizetype(0) << qsizetype(-1) << qsizetype(0)
                                << qsizetype(3);
    // The match at 0 lies before the window. The next one is reported at 4, its place in the text,
    // and not at 3, its distance from the window start.
    QTest::newRow("offsets are the text's")
        << u"abc abc"_qs << u"abc"_qs << qsizetype(1) << qsizetype(-1) << qsizetype(4) << qsizetype(3);
    QTest::newRow("caret anchors at the window start")
        << u"xx abc"_qs << u"^abc"_qs << qsizetype(3) << qsizetype(-1) << qsizetype(3) << qsizetype(3);
    QTest::newRow("dollar anchors at the window end")
        << u"abc xx"_qs << u"abc$"_qs << qsizetype(0) << qsizetype(3) << qsizetype(0) << qsizetype(3);
    // The "x" at 0 is outside the window, so the look-behind cannot see it and the match stands.
    // The next row has the same text and pattern from 0, and there the "x" prevents it.
    QTest::newRow("look-behind is blind before the window")
        << u"xabc"_qs << u"(?<!x)abc"_qs << qsizetype(1) << qsizetype(-1) << qsizetype(1) << qsizetype(3);
    QTest::newRow("look-behind sees inside the window")
        << u"xabc"_qs << u"(?<!x)abc"_qs << qsizetype(0) << qsizetype(-1) << qsizetype(-1) << qsizetype(0);
    QTest::newRow("look-ahead is blind after the window")
        << u"abcx"_qs << u"abc(?!x)"_qs << qsizetype(0) << qsizetype(3) << qsizetype(0) << qsizetype(3);
    // With the "x" out of view, the window start counts as a word boundary.
    QTest::newRow("word boundary at the window start")
        << u"xabc"_qs << u"\\babc"_qs << qsizetype(1) << qsizetype(-1) << qsizetype(1) << qsizetype(3);
    QTest::newRow("negative from is the start")
        << u"abc"_qs << u"abc"_qs << qsizetype(-5) << qsizetype(-1) << qsizetype(0) << qsizetype(3);
    QTest::newRow("to beyond the text is the end")
        << u"abc"_qs << u"abc"_qs << qsizetype(0) << qsizetype(99) << qsizetype(0) << qsizetype(3);
    QTest::newRow("from beyond the text")
        << u"abc"_qs << u"c"_qs << qsizetype(5) << qsizetype(-1) << qsizetype(-1) << qsizetype(0);
    // An empty window gives no match, even for a pattern that could match the empty string there.
    QTest::newRow("from at the end") << u"abc"_qs << u"$"_qs << qsizetype(3) << qsizetype(-1) << qsizetype(-1)
                                     << qsizetype(0);
    QTest::newRow("to before from") << u"abcabc"_qs << u"a"_qs << qsizetype(2) << qsizetype(1)
                                    << qsizetype(-1) << qsizetype(0);
    // The window holds "abcd", and "cde" would need the unit at 4 as well.
    QTest::newRow("match cut by the window end")
        << u"abcdef"_qs << u"cde"_qs << qsizetype(0) << qsizetype(4) << qsizetype(-1) << qsizetype(0);
    QTest::newRow("Cyrillic, case-sensitive")
        << u"Дело № 1"_qs << u"дело"_qs << qsizetype(0) << qsizetype(-1) << qsizetype(-1) << qsizetype(0);
}

void tst_PatternCache::window()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(qsizetype, from);
    QFETCH(qsizetype, to);
    QFETCH(qsizetype, location);
    QFETCH(qsizetype, length);

    // The table uses -1 for "no end", which becomes an absent value here; a negative end is never
    // passed on.
    const auto m =
        CaseParser::first(text, pattern, false, from, to < 0 ? std::nullopt : std::optional<qsizetype>(to));
    // In rows without a match the length column is not looked at.
    if (location < 0) {
        QVERIFY(!m);
        return;
    }
    QVERIFY(m);
    QCOMPARE(m->location(), location);
    QCOMPARE(m->length(), length);
}

void tst_PatternCache::groups()
{
    const QString text = u"Дело № А40-1/2024"_qs;
    // The "x" is optional and absent from the text, so group 2 exists but takes no part in the
    // match.
    const auto m = CaseParser::first(text, u"(дело)\\s*(x)?\\s*№\\s*(\\S+)"_qs, true, 0);
    QVERIFY(m);
    QCOMPARE(m->groupCount(), 3);
    QCOMPARE(CaseParser::grp(text, m, 1), u"Дело"_qs);
    QCOMPARE(CaseParser::grp(text, m, 2), QString());
    QVERIFY(!m->range(2).isValid());
    QCOMPARE(CaseParser::grp(text, m, 3), u"А40-1/2024"_qs);
    // Asking for a group beyond the last, or for any group of a missing match, gives an empty
    // string, so a caller need not check first.
    QCOMPARE(CaseParser::grp(text, m, 4), QString());
    QCOMPARE(CaseParser::grp(text, std::optional<RegexMatch>(), 0), QString());

    // Offsets inside a window stay those of the whole text.
    const auto w = CaseParser::first(text, u"(\\d+)/(\\d+)"_qs, false, 8, 17);
    // The window covers offsets 8 to 16, "40-1/2024". The digits "40" are followed by a hyphen, so
    // the match starts with the "1" at 11, which is only 3 units into the window.
    QVERIFY(w);
    QCOMPARE(w->range(1), (TextRange{11, 1}));
    QCOMPARE(CaseParser::grp(text, w, 2), u"2024"_qs);
}

void tst_PatternCache::badPatternIsListedEachTime()
{
    const qsizetype before = CaseParser::badPatterns().count(u"("_qs);
    const auto p = CaseParser::re(u"("_qs);
    // A pattern that does not compile yields the shared never() pattern, which finds nothing, not
    // even in an empty text. Callers can search with it as with any other.
    QCOMPARE(p, PatternCache::never());
    QVERIFY(!PatternCache::first(u"((("_qs, p));
    QVERIFY(!PatternCache::first(QString(), p));
    // The two searches added nothing to the list; only the call to re() did. The second call adds
    // another entry, so repeats are not merged.
    QCOMPARE(CaseParser::badPatterns().count(u"("_qs), before + 1);
    CaseParser::re(u"("_qs);
    QCOMPARE(CaseParser::badPatterns().count(u"("_qs), before + 2);
    QVERIFY(!CaseParser::matches(u"a(b"_qs, u"("_qs));
}

void tst_PatternCache::caseFlagMakesSeparateEntries()
{
    // The text of this pattern must not be used by another test here, or it could already be
    // cached and the size would grow by less than two.
    const QString pattern = u"сУд-cache-test"_qs;
    const qsizetype before = PatternCache::cacheSize();
    const auto cs = CaseParser::re(pattern, false);
    const auto ci = CaseParser::re(pattern, true);
    QVERIFY(cs != ci);
    QCOMPARE(PatternCache::cacheSize(), before + 2);
    // Asking again returns the same pattern for each flag, and the size check below shows that no
    // entry was added.
    QCOMPARE(CaseParser::re(pattern, false), cs);
    QCOMPARE(CaseParser::re(pattern, true), ci);
    QCOMPARE(PatternCache::cacheSize(), before + 2);
    QVERIFY(CaseParser::matches(u"СУД-CACHE-TEST"_qs, pattern, true));
    QVERIFY(!CaseParser::matches(u"СУД-CACHE-TEST"_qs, pattern, false));
}

void tst_PatternCache::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");

    // The groups hold the letters on both sides of the break, "а" and "н", so only the hyphen and
    // the line feed disappear.
    QTest::newRow("groups") << u"о взыска-\nнии"_qs << u"(\\p{L})-\\n\\s*(\\p{Ll})"_qs << u"$1$2"_qs
                            << u"о взыскании"_qs;
    QTest::newRow("every match, left to right") << u"a  b   c"_qs << u"[ ]{2,}"_qs << u" "_qs << u"a b c"_qs;
    QTest::newRow("no match keeps the text") << u"abc"_qs << u"x"_qs << u"y"_qs << u"abc"_qs;
    // The look-ahead wants a capital followed by a small letter. "А." is followed by "Б.", so only
    // "Б." gets a space after it.
    QTest::newRow("group and literal")
        << u"А.Б.Брумова"_qs << u"([А-Я]\\.)(?=[А-Я][а-я])"_qs << u"$1 "_qs << u"А.Б. Брумова"_qs;
    // The replacement is \$$1: a literal dollar sign, then group 1.
    QTest::newRow("escaped dollar") << u"5"_qs << u"(\\d)"_qs << u"\\$$1"_qs << u"$5"_qs;
    // The first match is "a" with group 2 unset, giving "[]"; the second is "b", giving "[b]".
    QTest::newRow("missing group is empty") << u"ab"_qs << u"(a)|(b)"_qs << u"[$2]"_qs << u"[][b]"_qs;
    // The pattern matches the empty string at 0, 1 and 2. The replacement has to move on after an
    // empty match, or it would stay at 0.
    QTest::newRow("empty matches") << u"ab"_qs << u"x*"_qs << u"-"_qs << u"-a-b-"_qs;
    // The letters are only looked at, not consumed, so each can serve the gap on either side. If
    // they were part of the match, every second space would remain.
    QTest::newRow("deletion") << u"Р Е Ш Е Н И Е"_qs << u"(?<=\\b\\p{Lu}) (?=\\p{Lu}\\b)"_qs << QString()
                              << u"РЕШЕНИЕ"_qs;
}

void tst_PatternCache::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    QCOMPARE(CaseParser::replaceAll(text, pattern, replacement), expected);
}

void tst_PatternCache::allMatches()
{
    const QString text = u"Судья А.Б. Брумова ... Судья В.Г. Звякина"_qs;
    const QList<RegexMatch> found = CaseParser::all(text, u"Судья ([А-Я]\\.[А-Я]\\.)"_qs);
    QCOMPARE(found.size(), 2);
    QCOMPARE(CaseParser::grp(text, found.at(1), 1), u"В.Г."_qs);
    // The last match is the second judge, in line with the left-to-right order of all().
    QCOMPARE(CaseParser::grp(text, CaseParser::last(text, u"Судья ([А-Я]\\.[А-Я]\\.)"_qs), 1), u"В.Г."_qs);
    QVERIFY(!CaseParser::last(text, u"нет такого"_qs));
    // Within a window only.
    QCOMPARE(CaseParser::all(text, u"Судья"_qs, false, 1, 27).size(), 0);
    // The second "Судья" occupies 23 to 27, so a window that ends before 27 cuts off its last
    // letter. Starting at 1 loses the first one too, while starting at 0 keeps it.
    QCOMPARE(CaseParser::all(text, u"Судья"_qs, false, 0, 27).size(), 1);
}

void tst_PatternCache::runawaySearchCountsAsNoMatch()
{
    // Nested quantifiers over a long run with no way to finish: exponential without the step limit.
    const QString text = QString(64, u'a') + u'!';
    const qint64 before = PatternCache::abandonedSearches();
    QVERIFY(!CaseParser::first(text, u"^(a|aa)+$"_qs));
    // This text has no match in any case, so only the count shows that the search was cut short. A
    // run of 5 letters can already be split into ones and twos in 8 ways, and the number grows
    // with each letter.
    QVERIFY(PatternCache::abandonedSearches() > before);
    // A search after it is unaffected.
    QVERIFY(CaseParser::first(text, u"a+!"_qs));
}

void tst_PatternCache::sharedAcrossThreads()
{
    const QString text = u"Дело № А40-12345/2024, судья А.Б. Брумова"_qs;
    std::vector<std::thread> workers;
    // The workers count failures, because a QVERIFY inside the lambda would leave only the lambda
    // and not the test.
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value, as the loop goes on changing it. The rest is
        // captured by reference and stays alive until the threads are joined.
        workers.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Fresh patterns on each thread and shared ones, compiled and searched concurrently.
                const QString own = u"(\\d+)/(\\d+)|thread%1-%2"_qs.arg(t).arg(i % 20);
                // Each thread has 20 patterns of its own and uses each 15 times. The flag follows
                // the parity of i, as does i % 20, so a given pattern always comes with the same
                // flag. The "thread" alternative is not in the text, so the digits must match.
                const auto m = CaseParser::first(text, own, i % 2 == 0);
                if (!m || CaseParser::grp(text, m, 2) != u"2024"_qs)
                    ++failures;
                if (CaseParser::replaceAll(text, u"\\s+"_qs, QString()).contains(u' '))
                    ++failures;
                CaseParser::re(u"(bad"_qs);
            }
        });
    }
    // Joining comes first: the results are complete only then, and destroying a thread that is
    // still joinable ends the program.
    for (auto &w : workers)
        w.join();
    QCOMPARE(failures.load(), 0);
    // 8 threads with 300 calls each make 2400 entries. An entry lost between concurrent calls
    // would leave fewer.
    QVERIFY(CaseParser::badPatterns().count(u"(bad"_qs) >= 8 * 300);
}

PELLANOR_TEST_MAIN(tst_PatternCache)
#include "tst_PatternCache.moc"
