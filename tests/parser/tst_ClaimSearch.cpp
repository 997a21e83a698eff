/*
 * Runs the searches of ClaimSearch and the regular expression engine behind CaseParser over the
 * same texts and compares the offsets of every group. For the random comparison a data row gives a
 * search, a phrase shape and a vocabulary; texts are built from these, handed to both sides, and
 * the results compared as strings. An abandoned engine search looks just like one without a match,
 * so the tests read PatternCache::abandonedSearches() before and after to tell the two apart.
 * Further tests pin the pattern texts and try fixed texts: one the engine gives up on, a long list
 * of cases, and surrogate pairs.
 */
#include "CaseParser.h"
#include "ClaimSearch.h"
#include "PatternCache.h"
#include "TestMain.h"

#include <QRandomGenerator>
#include <QTest>

#include <functional>

// The linear searches for the long party phrases give exactly the engine's match for their patterns: checked
// on generated texts short enough for the engine to finish, and on texts where the engine gives up.
class tst_ClaimSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void patternsAreTheGivenOnes();
    void sameMatchAsTheEngine_data();
    void sameMatchAsTheEngine();
    void hostileTextStillGivesTheEnginesMatch();
    void listOfCasesGivesTheFirstClaim();
    void surrogatePairsCountAsOneCharacter();
};

namespace {

using Search = std::function<std::optional<RegexMatch>(const QString &)>;

// Writes a result as half-open offsets, group 0 (the whole match) first, so that two results are
// equal only if every group lies at the same place. A group that took no part shows as "-", which
// keeps it apart from one that matched nothing, such as "[5,5)".
QString describe(const std::optional<RegexMatch> &m)
{
    if (!m)
        return u"no match"_qs;
    QStringList groups;
    for (int g = 0; g <= m->groupCount(); ++g) {
        const TextRange r = m->range(g);
        groups.append(r.isValid() ? u"[%1,%2)"_qs.arg(r.location).arg(r.end()) : u"-"_qs);
    }
    return groups.join(u' ');
}

// The list must not be empty: bounded(n) gives 0 to n - 1, so there has to be an index to draw.
QString pick(QRandomGenerator &rng, const QStringList &from)
{
    return from.at(rng.bounded(int(from.size())));
}

// Gives 0 to most words, both included. The separator is drawn once for the whole call, and one of
// its five choices is empty, which runs all the words together: "к" and "о" become "ко".
QString words(QRandomGenerator &rng, const QStringList &vocabulary, int most)
{
    QStringList out;
    const int n = rng.bounded(most + 1);
    for (int i = 0; i < n; ++i)
        out.append(pick(rng, vocabulary));
    return out.join(pick(rng, {u" "_qs, u" "_qs, u" "_qs, u"  "_qs, u""_qs}));
}

// Phrases of the pattern's shape with parts left out, doubled or disturbed, so that both matches and near
// misses come up.
QString generated(QRandomGenerator &rng, const QStringList &shape, const QStringList &vocabulary)
{
    QString text = words(rng, vocabulary, 3);
    for (const QString &part : shape) {
        // One throw in twenty drops the part, and one adds stray words after it. Throws 1 and 2
        // allow a filler of up to 12 words where the others allow 4.
        const int dice = rng.bounded(20);
        if (dice == 0)
            continue;
        text += u' ';
        // Only a part that is nothing but "…" is replaced by filler. A part with bars is a list of
        // alternatives, of which one is drawn.
        if (part == u"…")
            text += words(rng, vocabulary, dice < 3 ? 12 : 4);
        else
            text += part.contains(u'|') ? pick(rng, part.split(u'|')) : part;
        if (dice == 1)
            text += u' ' + words(rng, vocabulary, 3);
    }
    // No space goes in before the closing words, so the last part can run straight into one of
    // them.
    return text + words(rng, vocabulary, 2);
}

// Many entries are pieces the patterns care about: capital "К" and "О" for the case flag, "ст."
// and "руб." whose full stop must not end a phrase, single letters, and the line separator and em
// space as unusual blanks.
const QStringList ruWords = {
    u"ООО"_qs,       u"«Кедр»"_qs,    u"Брумову"_qs,     u"А.Б."_qs,      u"к"_qs,
    u"о"_qs,         u"об"_qs,        u"К"_qs,           u"О"_qs,         u"долга"_qs,
    u"ст."_qs,       u"руб."_qs,      u"т.е."_qs,        u","_qs,         u"."_qs,
    u";"_qs,         u"в"_qs,         u"при участии"_qs, u"иску"_qs,      u"по"_qs,
    u"заявление"_qs, u"жалобу"_qs,    u"третьи"_qs,      u"лица"_qs,      u"УСТАНОВИЛ"_qs,
    u"назначено"_qs, u"состоится"_qs, u"\u2028"_qs,      u"\u2003"_qs,    u"не"_qs,
    u"(ИНН 1)"_qs,   u"А"_qs,         u"ааа"_qs,         u"признании"_qs, u"в отсутствие"_qs,
};

// The capital forms can match only through the case flag, and the bare "ա" and the punctuation
// marks make very short or cut-off groups likely.
const QStringList hyWords = {
    u"Ա."_qs,     u"Բրումյանի"_qs, u"«Կեդր»"_qs, u"ՍՊԸ-ի"_qs, u"ընդդեմ"_qs,  u"՝"_qs,     u","_qs,
    u"երրորդ"_qs, u"անձ"_qs,       u"անձի՝"_qs,  u"մասին"_qs, u"պահանջի"_qs, u"ՄԱՍԻՆ"_qs, u"գումար"_qs,
    u"ըստ"_qs,    u"հայցի"_qs,     u"ա"_qs,      u"."_qs,     u"\u2028"_qs,  u":"_qs,     u"ԸՆԴԴԵՄ"_qs,
};

} // namespace

// The other tests take their reference pattern from ClaimSearch itself, so an edited pattern would
// move the reference along with it. Comparing with literals makes such an edit show up here.
void tst_ClaimSearch::patternsAreTheGivenOnes()
{
    // Groups 1 and 2 take 2 to 400 and 3 to 400 characters, group 3 is "о" or "об", and group 4
    // takes 3 to 300. Group 4 is lazy and ends at the first stop the look-ahead accepts; the stop
    // itself stays outside the match. The look-behinds pass over a full stop after a single letter
    // or a listed abbreviation, as in "А.Б. " or " руб. ".
    QCOMPARE(
        ClaimSearch::claimPattern(),
        uR"re((?:по\s+(?:\p{Ll}+(?:ому|ему)\s+){0,3}(?:заявлению|иску)|(?:рассмотре\p{L}*|изучи\p{L}*|ознакомившись\s+с|принят\p{L}*\s+к\s+производству)\s+(?:административн\p{L}*\s+)?(?:исков\p{L}*\s+)?(?:заявлени\p{L}*|иск(?:а|ом)?)|исков\p{L}*\s+требовани\p{L}*)\s+(.{2,400}?)\s+к\s+(.{3,400}?)\s+(об?)\s+(.{3,300}?)(?=,\s*(?:при\s+участии|с\s+участием|треть|без\s+вызова|при\s+ведении|при\s+секретаре)|(?<!\s\p{L})(?<!\.\p{L})(?<![\s(]ст|[\s(]ул|\sим|\sкв|\sпр|\sтел|\sруб|\sкоп|\sгг)\.\s|;|,\s*(?:руководствуясь|(?:\p{L}+\s+)?дел[оа]\s+№)|\s+при\s+участии|\s+в\s+отсутстви|\s+в\s+судебное\s+заседание|\s+состо(?:ится|ятся)|\s+назначен|\s+будет\s+рассмотрен|,?\s+(?:УСТАНОВИЛ|ОПРЕДЕЛИЛ|ПОСТАНОВИЛ|РЕШИЛ|ՈՐՈՇԵՑ)|$))re"_qs);
    // Group 1 checks at each character that no further "заявлени" or "жалоб" starts there, so it
    // cannot run across a second application or complaint.
    QCOMPARE(
        ClaimSearch::applicationPattern(),
        uR"re((?:заявлени[еюя]|жалоб[аеуы])\s+((?:(?!заявлени|жалоб).){3,220}?)\s+о\s+(привлечении|признании|взыскании|включении|исключении|оспаривании|истребовании|разрешении|утверждении|отстранении|понуждении)\s+(.{3,300}?)(?=,\s*(?:при\s+участии|с\s+участием|треть|без\s+вызова|при\s+ведении|при\s+секретаре)|(?<!\s\p{L})(?<!\.\p{L})(?<![\s(]ст|[\s(]ул|\sим|\sкв|\sпр|\sтел|\sруб|\sкоп|\sгг)\.\s|;|,\s*(?:руководствуясь|(?:\p{L}+\s+)?дел[оа]\s+№)|\s+при\s+участии|\s+в\s+отсутстви|\s+в\s+судебное\s+заседание|\s+состо(?:ится|ятся)|\s+назначен|\s+будет\s+рассмотрен|,?\s+(?:УСТАНОВИЛ|ОПРЕДЕЛИЛ|ПОСТАНОВИЛ|РЕШИЛ|ՈՐՈՇԵՑ)|$))re"_qs);
    // The optional clause about making no claims of one's own is consumed ahead of group 1. The
    // stops are fewer than in the claim pattern: "назначен" or "в отсутстви", for example, do not
    // end this phrase.
    QCOMPARE(
        ClaimSearch::thirdPartiesPattern(),
        uR"re(треть[еиx]\s+лиц[ао]?\s*[:,]?\s*(?:,?\s*не\s+заявляющ\p{L}*\s+самостоятельн\p{L}*\s+требовани\p{L}*(?:\s+относительно\s+предмета\s+спора)?\s*[:,]?\s*)?(.{3,250}?)(?=;|(?<!\s\p{L})(?<!\.\p{L})(?<![\s(]ст|[\s(]ул|\sим|\sкв|\sпр|\sтел|\sруб|\sкоп|\sгг)\.\s|,\s*при\s+участии|\s+при\s+участии|,?\s+(?:УСТАНОВИЛ|ОПРЕДЕЛИЛ|ПОСТАНОВИЛ)|$))re"_qs);
    // Group 3 sits in an optional part and may be unset. Group 4 has no look-ahead: it includes
    // the closing "մասին".
    QCOMPARE(
        ClaimSearch::armenianClaimPattern(),
        uR"re(ըստ\s+(?:հայցի|դիմումի|բողոքի)\s+(.{3,200}?)\s+ընդդեմ\s+(.{3,200}?)[՝,`]\s*(?:երրորդ\s+անձ\p{L}*[՝:]?\s*(.{3,150}?)[,՝`]\s*)?(.{3,300}?(?:պահանջ\p{L}*\s+մասին|մասին)))re"_qs);
}

void tst_ClaimSearch::sameMatchAsTheEngine_data()
{
    // The index "which" selects from two parallel arrays in the test, so the row numbers and the
    // order of both arrays must stay in step.
    QTest::addColumn<int>("which");
    QTest::addColumn<QStringList>("shape");
    QTest::addColumn<bool>("armenian");

    // Repeating an alternative gives it more weight: "по|ПО|по|по" yields capitals in one draw of
    // four.
    QTest::newRow("claim")
        << 0
        << QStringList{u"по|ПО|по|по"_qs,
                       u"иску|исковому заявлению|заявлению|административному исковому заявлению"_qs,
                       u"…"_qs,
                       u"к|К|к"_qs,
                       u"…"_qs,
                       u"о|об|О"_qs,
                       u"…"_qs,
                       u", при участии|. Суд|;|УСТАНОВИЛ|, третьи лица|назначено| будет рассмотрено|…"_qs}
        << false;
    // "иске" is not among the words group 2 accepts, so drawing it gives a near miss.
    QTest::newRow("application") << 1
                                 << QStringList{u"заявление|жалобу|Заявления|жалоба"_qs,
                                                u"…"_qs,
                                                u"о|О"_qs,
                                                u"привлечении|признании|включении|утверждении|иске"_qs,
                                                u"…"_qs,
                                                u", при участии|. Суд|;|…"_qs}
                                 << false;
    // The list ":|,|" ends with an empty alternative, which stands for no punctuation after the
    // word.
    QTest::newRow("third parties")
        << 2
        << QStringList{u"третьи|третье|третьx|ТРЕТЬИ"_qs,
                       u"лица|лицо|лиц"_qs,
                       u":|,|"_qs,
                       u"не заявляющие самостоятельных требований|, не заявляющее самостоятельные требования "
                       "относительно предмета спора:|…"_qs,
                       u"…"_qs,
                       u";|. |при участии|, ОПРЕДЕЛИЛ|…"_qs}
        << false;
    QTest::newRow("Armenian claim") << 3
                                    << QStringList{u"ըստ|ԸՍՏ"_qs,
                                                   u"հայցի|դիմումի|բողոքի"_qs,
                                                   u"…"_qs,
                                                   u"ընդդեմ|ԸՆԴԴԵՄ"_qs,
                                                   u"…"_qs,
                                                   u"՝|,|`|…"_qs,
                                                   u"երրորդ անձ՝|երրորդ անձինք|…"_qs,
                                                   u"…"_qs,
                                                   u",|՝|…"_qs,
                                                   u"…"_qs,
                                                   u"պահանջի մասին|մասին|պահանջների  մասին|…"_qs}
                                    << true;
}

void tst_ClaimSearch::sameMatchAsTheEngine()
{
    QFETCH(int, which);
    QFETCH(QStringList, shape);
    QFETCH(bool, armenian);

    // Same order as the patterns below and as the row numbers in the data.
    const Search searches[] = {ClaimSearch::claim, ClaimSearch::application, ClaimSearch::thirdParties,
                               ClaimSearch::armenianClaim};
    const QString patterns[] = {ClaimSearch::claimPattern(), ClaimSearch::applicationPattern(),
                                ClaimSearch::thirdPartiesPattern(), ClaimSearch::armenianClaimPattern()};
    const Search &search = searches[which];
    const CaseParser::Pattern pattern = CaseParser::re(patterns[which], true);

    // A fixed seed for each row makes a failure repeat with the same text. Any added or removed
    // draw in the helpers changes all the texts after it.
    QRandomGenerator rng(20240 + which);
    const qint64 abandonedBefore = PatternCache::abandonedSearches();
    int matched = 0;
    for (int i = 0; i < 3000; ++i) {
        const QString text = generated(rng, shape, armenian ? hyWords : ruWords);
        const auto expected = CaseParser::first(text, pattern);
        const auto actual = search(text);
        // Two results without a match also count as equal, since both read "no match".
        if (describe(actual) != describe(expected))
            QFAIL(
                qPrintable(u"%1\nlinear: %2\nengine: %3"_qs.arg(text, describe(actual), describe(expected))));
        if (expected)
            ++matched;
    }
    // The comparison only counts if the engine finished every search and the texts often matched.
    QCOMPARE(PatternCache::abandonedSearches(), abandonedBefore);
    // More than one text in ten has to match, or the run would mostly compare "no match" with
    // itself.
    QVERIFY2(matched > 300, qPrintable(QString::number(matched)));
}

void tst_ClaimSearch::hostileTextStillGivesTheEnginesMatch()
{
    // No phrase ever ends: the engine tries every split of every group from every "по иску" and gives up.
    QString text;
    // Each copy is 24 units long, so the loop stops after 250 copies, at exactly 6000.
    while (text.size() < 6000)
        text += u"по иску ааа к ббб о ввв "_qs;
    const CaseParser::Pattern pattern = CaseParser::re(ClaimSearch::claimPattern(), true);
    const qint64 abandonedBefore = PatternCache::abandonedSearches();
    QVERIFY(!CaseParser::first(text, pattern));
    // The rising count shows that the engine gave up, rather than having ruled out a match.
    QVERIFY(PatternCache::abandonedSearches() > abandonedBefore);

    // Only a start close enough to the end can reach the end of the text, the one place the phrase may end.
    const auto found = ClaimSearch::claim(text);
    QVERIFY(found);
    // In this text a phrase spans at most 7 + 1 + 400 + 3 + 400 + 3 + 300 = 1114 units: the
    // opening, the blanks and link words, and the three long groups at their limits. A match that
    // ends at 6000 therefore starts well after 4700.
    QVERIFY(found->location() > text.size() - 1300);
    QCOMPARE(found->end(), text.size());

    // The engine itself agrees once it starts at that phrase: anchored there it gives the same groups, and
    // anchored at each earlier phrase near the end it finds nothing.
    const CaseParser::Pattern anchored = CaseParser::re(u"^"_qs + ClaimSearch::claimPattern(), true);
    // The caret holds at the start offset of the search, so each call tries just that one place.
    // It covers every opening of the pattern, because those alternatives are enclosed in a group.
    for (qsizetype start = text.size() - 1300; start < found->location(); ++start) {
        if (!QStringView(text).mid(start).startsWith(u"по иску"))
            continue;
        QVERIFY2(!CaseParser::first(text, anchored, start), qPrintable(QString::number(start)));
    }
    const auto engine = CaseParser::first(text, anchored, found->location());
    QCOMPARE(describe(found), describe(engine));
    // Just the one search of the whole text was abandoned. The anchored ones ran to their end, so
    // their "no match" is a real answer.
    QCOMPARE(PatternCache::abandonedSearches(), abandonedBefore + 1);
}

// All entries name the same parties, so groups 1 to 3 would look alike for a later entry. The end
// of group 4 tells them apart: "зал 5 2" takes in the number of entry 2, while a match in the
// second entry would end in "зал 5 3".
void tst_ClaimSearch::listOfCasesGivesTheFirstClaim()
{
    // A court's list of the day: the phrases never end with anything the pattern stops at.
    QString text = u"Список дел, назначенных к слушанию "_qs;
    // The first entry reads "1. 2-1000/2024 по иску …", and both numbers grow by one with each
    // entry.
    for (int i = 0; text.size() < 40000; ++i)
        text +=
            u"%1. 2-%2/2024 по иску Брумова А.Б. к ООО «Кедр» о взыскании долга 10:00 зал 5 "_qs.arg(i + 1)
                .arg(1000 + i);
    const auto m = ClaimSearch::claim(text);
    QVERIFY(m);
    QCOMPARE(CaseParser::grp(text, m, 1), u"Брумова А.Б."_qs);
    QCOMPARE(CaseParser::grp(text, m, 2), u"ООО «Кедр»"_qs);
    QCOMPARE(CaseParser::grp(text, m, 3), u"о"_qs);
    // The subject runs on to the first full stop followed by a space: the number of the next entry.
    QCOMPARE(CaseParser::grp(text, m, 4), u"взыскании долга 10:00 зал 5 2"_qs);
}

void tst_ClaimSearch::surrogatePairsCountAsOneCharacter()
{
    // Each emoji is one character of a group but two UTF-16 units of the text.
    const QString text = u"по иску 😀😀😀 к 😀😀😀 о 😀😀😀, при участии"_qs;
    const auto m = ClaimSearch::claim(text);
    QCOMPARE(describe(m), describe(CaseParser::first(text, ClaimSearch::claimPattern(), true)));
    QVERIFY(m);
    // Three emoji are exactly the least that groups 2 and 4 accept, and take up six units of the
    // text.
    QCOMPARE(CaseParser::grp(text, m, 4), u"😀😀😀"_qs);
}

// The test class is defined in a source file, so the moc output has to be included below it.
PELLANOR_TEST_MAIN(tst_ClaimSearch)
#include "tst_ClaimSearch.moc"
