// Parties in the nominative: people's names by their endings, the head of an organisation's phrase by the
// dictionary (or by endings when there is none) with the adjectives that agree with it.
#include "CaseParser.h"

#include "Lexicon.h"

namespace CaseParser {

namespace {

enum class Gender
{
    unknown,
    male,
    female,
    neuter
};

bool isCapitalName(const QString &w)
{
    return matches(w, uR"re(^\p{Lu}\p{Ll}+(?:-\p{Lu}\p{Ll}+)?$)re"_qs);
}

// Initials ("А.Б.", "А. Б." already joined, "АБ.") and anonymised placeholders ("ФИО1", "<ФИО2>", "Т.В.А.").
bool isInitialsOrPlaceholder(const QString &w)
{
    return matches(w, uR"re(^(?:(?:\p{Lu}\.){1,3}|\p{Lu}{1,2}\.|<?\p{Lu}{2,5}\d+>?)$)re"_qs);
}

bool isAbbreviation(const QString &w)
{
    return matches(w, uR"re(^\p{Lu}{2,}$)re"_qs);
}

bool endsWithAny(const QString &w, std::initializer_list<const char16_t *> endings)
{
    return std::any_of(endings.begin(), endings.end(),
                       [&](const char16_t *e) { return w.endsWith(QStringView(e)); });
}

QString replaceEnd(const QString &w, qsizetype drop, const QString &add)
{
    return w.left(w.size() - drop) + add;
}

bool hardOrHushing(QChar c)
{
    return QStringView(u"гкхжшчщ").contains(c);
}

bool vowel(QChar c)
{
    return QStringView(u"аеёиоуыэюяАЕЁИОУЫЭЮЯ").contains(c);
}

struct Patronymic
{
    Gender gender = Gender::unknown;
    std::optional<GramCase> gramCase; // absent: instrumental or accusative, still not the nominative
    bool nominative = false;
};

std::optional<Patronymic> patronymic(const QString &w)
{
    const QString l = w.toLower();
    struct Form
    {
        const char16_t *ending;
        Gender gender;
        bool nominative;
        std::optional<GramCase> c;
    };
    static const Form forms[] = {
        {u"ич", Gender::male, true, GramCase::nominative},
        {u"ича", Gender::male, false, GramCase::genitive},
        {u"ичу", Gender::male, false, GramCase::dative},
        {u"ичем", Gender::male, false, std::nullopt},
        {u"вна", Gender::female, true, GramCase::nominative},
        {u"чна", Gender::female, true, GramCase::nominative},
        {u"вны", Gender::female, false, GramCase::genitive},
        {u"чны", Gender::female, false, GramCase::genitive},
        {u"вне", Gender::female, false, GramCase::dative},
        {u"чне", Gender::female, false, GramCase::dative},
        {u"вной", Gender::female, false, std::nullopt},
        {u"чной", Gender::female, false, std::nullopt},
        {u"вну", Gender::female, false, std::nullopt},
        {u"чну", Gender::female, false, std::nullopt},
    };
    for (const Form &f : forms) {
        if (l.endsWith(QStringView(f.ending)) && l.size() > 5)
            return Patronymic{f.gender, f.c, f.nominative};
    }
    return std::nullopt;
}

QString patronymicNominative(const QString &w, Gender g)
{
    if (g == Gender::male) {
        for (const char16_t *e : {u"ичем", u"ича", u"ичу"}) {
            if (w.endsWith(QStringView(e)))
                return replaceEnd(w, QStringView(e).size(), u"ич"_qs);
        }
        return w;
    }
    for (const char16_t *e : {u"ной", u"ны", u"не", u"ну"}) {
        if (w.endsWith(QStringView(e)))
            return replaceEnd(w, QStringView(e).size(), u"на"_qs);
    }
    return w;
}

QString givenNominative(const QString &w, Gender g)
{
    // A given name the dictionary knows ("Павла" is "Павел"); the base of the person's gender.
    qsizetype bestPrefix = -1;
    QString best;
    for (const Lexicon::Entry &e : Lexicon::readings(w)) {
        if (e.kind == Lexicon::Kind::adjective || e.base.isEmpty() || !e.base.at(0).isUpper())
            continue;
        const bool feminineForm = e.base.endsWith(u'а') || e.base.endsWith(u'я');
        if (feminineForm != (g == Gender::female))
            continue;
        qsizetype prefix = 0;
        while (prefix < e.base.size() && prefix < w.size() && e.base.at(prefix) == w.at(prefix))
            ++prefix;
        if (prefix > bestPrefix) {
            best = e.base;
            bestPrefix = prefix;
        }
    }
    if (!best.isEmpty())
        return best;
    if (g == Gender::male) {
        if (endsWithAny(w, {u"ием", u"ия", u"ию"}))
            return replaceEnd(w, w.endsWith(u"ием") ? 3 : 2, u"ий"_qs);
        if (w.endsWith(u"ем") && w.size() > 3)
            return replaceEnd(w, 2, vowel(w.at(w.size() - 3)) ? u"й"_qs : u"ь"_qs);
        if ((w.endsWith(u'я') || w.endsWith(u'ю')) && w.size() > 2)
            return replaceEnd(w, 1, vowel(w.at(w.size() - 2)) ? u"й"_qs : u"ь"_qs);
        if (w.endsWith(u"ом") && w.size() > 3 && !vowel(w.at(w.size() - 3)))
            return w.chopped(2);
        if ((w.endsWith(u'а') || w.endsWith(u'у')) && w.size() > 2 && !vowel(w.at(w.size() - 2)))
            return w.chopped(1);
        return w;
    }
    if (endsWithAny(w, {u"ией", u"ии", u"ию"}))
        return replaceEnd(w, w.endsWith(u"ией") ? 3 : 2, u"ия"_qs);
    if (w.endsWith(u"ьей") || w.endsWith(u"ье") || w.endsWith(u"ьи") || w.endsWith(u"ью"))
        return replaceEnd(w, w.endsWith(u"ьей") ? 2 : 1, u"я"_qs);
    if (w.endsWith(u"ой") || w.endsWith(u"ей"))
        return replaceEnd(w, 2, w.endsWith(u"ой") ? u"а"_qs : u"я"_qs);
    if (w.endsWith(u'ы') || w.endsWith(u'у'))
        return replaceEnd(w, 1, u"а"_qs);
    if (w.endsWith(u'и') && w.size() > 2)
        return replaceEnd(w, 1, hardOrHushing(w.at(w.size() - 2)) ? u"а"_qs : u"я"_qs);
    if (w.endsWith(u'ю'))
        return replaceEnd(w, 1, u"я"_qs);
    if (w.endsWith(u'е') && w.size() > 2)
        return replaceEnd(w, 1, u"а"_qs);
    return w;
}

// A surname of the given gender out of the sentence's case; a surname that does not decline stays.
QString surnameNominative(const QString &w, Gender g, std::optional<GramCase> c)
{
    if (w.size() < 3)
        return w;
    if (g == Gender::female) {
        for (const char16_t *e : {u"овой", u"евой", u"ёвой", u"иной", u"ыной"})
            if (w.endsWith(QStringView(e)))
                return replaceEnd(w, 2, u"а"_qs);
        if (endsWithAny(w, {u"ову", u"еву", u"ёву", u"ину", u"ыну"}))
            return replaceEnd(w, 1, u"а"_qs);
        // Adjectival surnames: "Заречинской", "Заречной", "Толстую".
        if ((w.endsWith(u"ой") || w.endsWith(u"ую")) && !vowel(w.at(w.size() - 3)))
            return replaceEnd(w, 2, u"ая"_qs);
        return w;
    }
    // Male (or unknown: a feminine surname in -ова is only the nominative, which needs no change).
    if (c == GramCase::nominative)
        return w;
    if (endsWithAny(w, {u"ским", u"цким"}))
        return replaceEnd(w, 2, u"ий"_qs);
    if (endsWithAny(w, {u"ского", u"цкого"}))
        return replaceEnd(w, 3, u"ий"_qs);
    if (endsWithAny(w, {u"скому", u"цкому"}))
        return replaceEnd(w, 3, u"ий"_qs);
    if (endsWithAny(w, {u"овым", u"евым", u"ёвым", u"иным", u"ыным"}))
        return w.chopped(2);
    if (w.endsWith(u"ом") && !vowel(w.at(w.size() - 3)))
        return w.chopped(2);
    if ((w.endsWith(u'а') || w.endsWith(u'у')) && !vowel(w.at(w.size() - 2)) && w.at(w.size() - 2) != u'ь')
        return w.chopped(1);
    if ((w.endsWith(u'я') || w.endsWith(u'ю')) && vowel(w.at(w.size() - 2)))
        return replaceEnd(w, 1, u"й"_qs);
    return w;
}

// Without a given name or patronymic the gender follows from the surname's ending in the sentence's case:
// "Брумовой" is a woman's in any case, "Брумова" in the genitive a man's.
Gender genderOfSurname(const QString &w, std::optional<GramCase> c)
{
    if (endsWithAny(w, {u"ой", u"ую"}))
        return Gender::female;
    if (c == GramCase::genitive || c == GramCase::dative)
        return Gender::male;
    return Gender::unknown;
}

struct Person
{
    qsizetype length = 0; // words; 0 when there is no name
    Gender gender = Gender::unknown;
};

// The word after a father's name that makes it a patronymic ("Рафик оглы"); it tells the gender and
// never declines.
std::optional<Gender> patronymicWord(const QString &w)
{
    if (matches(w, u"^(?:оглы|оглу|улы|уулу)$"_qs))
        return Gender::male;
    if (matches(w, u"^(?:кызы|гызы)$"_qs))
        return Gender::female;
    return std::nullopt;
}

// A person's name starting at word i, its words made nominative.
Person personAt(QStringList &words, qsizetype i, std::optional<GramCase> hint)
{
    const qsizetype n = words.size();
    if (i + 3 < n && isCapitalName(words.at(i)) && isCapitalName(words.at(i + 1)) &&
        isCapitalName(words.at(i + 2))) {
        if (const auto g = patronymicWord(words.at(i + 3))) {
            // Surname and given name take the sentence's case; the father's name stays as it is.
            if (hint != GramCase::nominative) {
                words[i] = surnameNominative(words.at(i), *g, hint);
                words[i + 1] = givenNominative(words.at(i + 1), *g);
            }
            return {4, *g};
        }
    }
    if (i + 2 < n && isCapitalName(words.at(i)) && isCapitalName(words.at(i + 1)) &&
        isCapitalName(words.at(i + 2))) {
        if (const auto p = patronymic(words.at(i + 2))) {
            if (!p->nominative) {
                words[i] = surnameNominative(words.at(i), p->gender, p->gramCase);
                words[i + 1] = givenNominative(words.at(i + 1), p->gender);
                words[i + 2] = patronymicNominative(words.at(i + 2), p->gender);
            }
            return {3, p->gender};
        }
    }
    if (hint == GramCase::nominative)
        return {};
    if (i + 1 < n && isCapitalName(words.at(i)) && isInitialsOrPlaceholder(words.at(i + 1))) {
        const Gender g = genderOfSurname(words.at(i), hint);
        words[i] = surnameNominative(words.at(i), g, hint);
        return {2, g};
    }
    if (i + 1 < n && isInitialsOrPlaceholder(words.at(i)) && isCapitalName(words.at(i + 1))) {
        const Gender g = genderOfSurname(words.at(i + 1), hint);
        words[i + 1] = surnameNominative(words.at(i + 1), g, hint);
        return {2, g};
    }
    return {};
}

// A name that ends the phrase ("приставу ОСП ... Брумовой А.Б."), made nominative.
void trailingPerson(QStringList &words, qsizetype from, std::optional<GramCase> hint)
{
    for (qsizetype start = std::max(from, words.size() - 3); start < words.size() - 1; ++start) {
        QStringList trial = words;
        const Person p = personAt(trial, start, hint);
        if (p.length > 0 && start + p.length == words.size()) {
            words = trial;
            return;
        }
    }
}

const QString kAdjectiveEnd = uR"re((?:ого|его|ому|ему|ым|им|ой|ей|ую|юю|ая|яя|ое|ее|ый|ий)$)re"_qs;

std::optional<Lexicon::Entry> readingOf(const QString &word, Lexicon::Kind kind)
{
    const QString lower = word.toLower();
    std::optional<Lexicon::Entry> best;
    qsizetype bestPrefix = -1;
    for (const Lexicon::Entry &e : Lexicon::readings(lower)) {
        if (e.kind != kind)
            continue;
        // "банку" reads as "банк" and "банка": the base that keeps more of the word is the one meant.
        qsizetype prefix = 0;
        while (prefix < e.base.size() && prefix < lower.size() &&
               e.base.at(prefix).toLower() == lower.at(prefix))
            ++prefix;
        // "банку": "банк" and "банка" share four letters; the base the word wholly begins with wins.
        if (prefix > bestPrefix || (prefix == bestPrefix && best && e.base.size() < best->base.size())) {
            best = e;
            bestPrefix = prefix;
        }
    }
    return best;
}

bool isAdjective(const QString &word)
{
    // "жилищно-строительному": only the last part of a compound adjective declines.
    if (const qsizetype hyphen = word.lastIndexOf(u'-'); hyphen > 0 && hyphen + 1 < word.size())
        return matches(word.left(hyphen), uR"re(^\p{L}+(?:-\p{L}+)*$)re"_qs) &&
               matches(word.left(hyphen), u"о$"_qs) && isAdjective(word.mid(hyphen + 1));
    if (!matches(word, uR"re(^\p{L}+$)re"_qs))
        return false;
    const QList<Lexicon::Entry> known = Lexicon::readings(word.toLower());
    if (!known.isEmpty())
        return std::any_of(known.cbegin(), known.cend(),
                           [](const Lexicon::Entry &e) { return e.kind == Lexicon::Kind::adjective; });
    return matches(word.toLower(), kAdjectiveEnd);
}

bool isActiveParticiple(const QString &word)
{
    return matches(word.toLower(), u"(?:[ую]щ|[ая]щ|вш)(?:его|ему|им|ей|ую|ий)$"_qs);
}

// The masculine base of an adjective in any case: "закрытого" → "закрытый".
QString adjectiveBase(const QString &lower)
{
    if (const auto e = readingOf(lower, Lexicon::Kind::adjective))
        return e->base;
    const auto m = first(lower, kAdjectiveEnd);
    if (!m)
        return lower;
    const QString stem = lower.left(m->location());
    const QChar soft = lower.at(m->location());
    if (stem.isEmpty())
        return lower;
    const bool iForm = hardOrHushing(stem.back()) || QStringView(u"еиюя").contains(soft);
    return stem + (iForm ? u"ий"_qs : u"ый"_qs);
}

QString adjectiveNominative(const QString &word, Gender g)
{
    if (const qsizetype hyphen = word.lastIndexOf(u'-'); hyphen > 0) {
        const QString first = word.left(hyphen + 1);
        return first + adjectiveNominative(word.mid(hyphen + 1), g);
    }
    const QString base = adjectiveBase(word.toLower());
    if (base.size() < 3)
        return word;
    const QString stem = base.chopped(2);
    const bool soft = base.endsWith(u"ий") && !hardOrHushing(stem.back());
    const bool hushing = QStringView(u"жшчщ").contains(stem.back());
    QString out;
    switch (g) {
    case Gender::female:
        out = stem + (soft ? u"яя"_qs : u"ая"_qs);
        break;
    case Gender::neuter:
        out = stem + ((soft || (hushing && base.endsWith(u"ий"))) ? u"ее"_qs : u"ое"_qs);
        break;
    default:
        out = base;
        break;
    }
    return word.at(0).isUpper() ? capitalized(out) : out;
}

struct Noun
{
    QString base;
    Gender gender = Gender::male;
};

// The gender a noun's base form shows; the dictionary's feminine class only decides a base in -ь
// ("директор" shares a class with the feminine nouns through its plural in -а).
Gender genderOfBase(const QString &base, bool feminine)
{
    if (base.endsWith(u'а') || base.endsWith(u'я'))
        return Gender::female;
    if (base.endsWith(u'о') || base.endsWith(u'е') || base.endsWith(u'ё'))
        return Gender::neuter;
    if (base.endsWith(u'ь') && feminine)
        return Gender::female;
    return Gender::male;
}

// The nominative of a common noun; without the dictionary by the endings of the nouns that head the names
// of bodies and offices.
std::optional<Noun> nounNominative(const QString &word)
{
    const QString lower = word.toLower();
    if (const auto e = readingOf(lower, Lexicon::Kind::noun)) {
        const QString base = word.at(0).isUpper() ? capitalized(e->base) : e->base;
        return Noun{base, genderOfBase(e->base, e->feminine)};
    }
    if (Lexicon::available())
        return std::nullopt;
    struct Rule
    {
        const char16_t *ending;
        const char16_t *base;
    };
    // Longer endings first: "управлению" is "управление", "комиссию" is "комиссия".
    static const Rule rules[] = {
        {u"ением", u"ение"}, {u"ению", u"ение"}, {u"ения", u"ение"}, {u"ством", u"ство"}, {u"ству", u"ство"},
        {u"ства", u"ство"},  {u"тием", u"тие"},  {u"тию", u"тие"},   {u"тия", u"тие"},    {u"телем", u"тель"},
        {u"телю", u"тель"},  {u"теля", u"тель"}, {u"ией", u"ия"},    {u"ии", u"ия"},      {u"ию", u"ия"},
        {u"бой", u"ба"},     {u"бы", u"ба"},     {u"бе", u"ба"},
    };

    for (const Rule &r : rules) {
        if (lower.endsWith(QStringView(r.ending))) {
            const QString base = replaceEnd(word, QStringView(r.ending).size(), QString::fromUtf16(r.base));
            return Noun{base, genderOfBase(base.toLower(), false)};
        }
    }
    if (lower.size() > 3 && (lower.endsWith(u'у') || lower.endsWith(u'а')) &&
        !vowel(lower.at(lower.size() - 2)))
        return Noun{word.chopped(1), Gender::male};
    if (lower.size() > 4 && lower.endsWith(u"ом") && !vowel(lower.at(lower.size() - 3)))
        return Noun{word.chopped(2), Gender::male};
    return Noun{word, genderOfBase(lower, false)};
}

// "приставу-исполнителю": each part declines.
std::optional<Noun> headNominative(const QString &word)
{
    const QStringList parts = word.split(u'-');
    if (parts.size() == 1)
        return nounNominative(word);
    std::optional<Noun> headPart;
    QStringList out;
    for (const QString &p : parts) {
        if (p.isEmpty())
            return std::nullopt;
        const auto n = nounNominative(p);
        if (!n)
            return std::nullopt;
        if (!headPart)
            headPart = n;
        out.append(n->base);
    }
    return Noun{out.join(u'-'), headPart->gender};
}

// Whether an adjective's ending and a noun's gender agree: "-ему" with a masculine or neuter noun,
// "-ой" with a feminine one.
bool agreesWithNoun(const QString &adjective, const QString &word)
{
    const auto noun = nounNominative(word);
    if (!noun || (Lexicon::available() && !readingOf(word, Lexicon::Kind::noun)))
        return false;
    const bool feminine = matches(adjective.toLower(), u"(?:ой|ей|ую|юю|ая|яя)$"_qs);
    return feminine == (noun->gender == Gender::female);
}

// One party (no list separators inside).
QString oneParty(const QString &text, GramCase hint)
{
    QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return text;
    const QString &head = words.first();
    if (head.startsWith(u'«') || head.startsWith(u'"') ||
        (isInitialsOrPlaceholder(head) && words.size() == 1))
        return text;

    if (isAbbreviation(head)) {
        // "ИП Брумовой А.Б.": the name after the legal form.
        if (personAt(words, 1, hint).length > 0)
            return words.join(u' ');
        return text;
    }
    if (personAt(words, 0, hint).length > 0)
        return capitalized(words.join(u' '));
    if (hint == GramCase::nominative)
        return text;

    // The phrase of a body or an office: agreeing adjectives, then the noun they agree with.
    qsizetype i = 0;
    // Adjectives before an abbreviation ("Межрайонной ИФНС России"): their own ending tells the gender.
    {
        qsizetype a = 0;
        while (a < words.size() && isAdjective(words.at(a)))
            ++a;
        if (a > 0 && a < words.size() && isAbbreviation(words.at(a))) {
            for (qsizetype k = 0; k < a; ++k) {
                const bool feminine = matches(words.at(k), u"(?:ой|ей|ую|юю|ая|яя)$"_qs);
                words[k] = adjectiveNominative(words.at(k), feminine ? Gender::female : Gender::male);
            }
            return capitalized(words.join(u' '));
        }
    }
    while (i < words.size() && isAdjective(words.at(i))) {
        // An active participle governs what follows ("исполняющего обязанности управляющего X"): it
        // names the office of the person at the end, whose gender it takes.
        // One that agrees with the noun after it is an adjective of that noun ("бывшему руководителю").
        if (isActiveParticiple(words.at(i)) && i + 1 < words.size() && !isAdjective(words.at(i + 1)) &&
            !agreesWithNoun(words.at(i), words.at(i + 1))) {
            QStringList trial = words;
            trailingPerson(trial, i + 1, hint);
            if (trial == words)
                return text;
            words = trial;
            const Gender g =
                matches(words.back(), u"(?:вна|чна|ая|ова|ева|ина)$"_qs) ? Gender::female : Gender::male;
            for (qsizetype a = 0; a <= i; ++a)
                words[a] = adjectiveNominative(words.at(a), g);
            return capitalized(words.join(u' '));
        }
        ++i;
    }
    // "конкурсного управляющего Брумова А.Б.": adjectives that stand for the office agree with the person.
    if (i > 0 && i < words.size()) {
        const Person p = personAt(words, i, hint);
        if (p.length > 0) {
            for (qsizetype a = 0; a < i; ++a)
                words[a] = adjectiveNominative(words.at(a),
                                               p.gender == Gender::female ? Gender::female : Gender::male);
            return capitalized(words.join(u' '));
        }
    }
    if (i >= words.size() || !matches(words.at(i), uR"re(^\p{L}+(?:-\p{L}+)?$)re"_qs))
        return text;
    const bool unknownName = words.at(i).at(0).isUpper() && Lexicon::available() &&
                             Lexicon::readings(words.at(i).toLower()).isEmpty();
    if (unknownName && i == 0)
        return text;
    const auto noun = headNominative(words.at(i));
    if (!noun)
        return text;
    for (qsizetype a = 0; a < i; ++a)
        words[a] = adjectiveNominative(words.at(a), noun->gender);
    words[i] = noun->base;
    // A second noun in apposition ("предпринимателю главе хозяйства") shares the dative's ending and
    // declines too; in the genitive it could as well be the first noun's attribute ("города"), so it stays.
    if (hint == GramCase::dative && i + 1 < words.size() &&
        matches(words.at(i + 1), uR"re(^\p{Ll}+[уюе]$)re"_qs)) {
        if (const auto e = readingOf(words.at(i + 1), Lexicon::Kind::noun); e && e->base != words.at(i + 1))
            words[i + 1] = e->base;
    }
    // The kind of organisation named after its legal form and before its name ("обществу с ограниченной
    // ответственностью микрокредитной компании «Кедр»") is in apposition: it declines with the head.
    if (i + 3 < words.size() && words.at(i + 1) == u"с" && words.at(i + 3) == u"ответственностью") {
        qsizetype k = i + 4;
        while (k < words.size() && isAdjective(words.at(k)))
            ++k;
        if (k + 1 < words.size() && words.at(k).at(0).isLower() &&
            (words.at(k + 1).startsWith(u'«') || words.at(k + 1).startsWith(u'"'))) {
            if (const auto kind = headNominative(words.at(k))) {
                for (qsizetype a = i + 4; a < k; ++a)
                    words[a] = adjectiveNominative(words.at(a), kind->gender);
                words[k] = kind->base;
            }
        }
    }
    // The person an office names: right after it, or at the end ("приставу ОСП ... Брумовой А.Б.").
    if (personAt(words, i + 1, hint).length == 0)
        trailingPerson(words, i + 2, hint);
    return capitalized(words.join(u' '));
}

} // namespace

QString partyNominative(const QString &party, GramCase sentenceCase)
{
    if (party.isEmpty())
        return party;
    // "прокурор района, действующий в интересах Ивановой Н.П.": the one who acts and the one on whose
    // behalf are both parties; the second is named in the genitive whatever the sentence.
    static const QString onBehalf =
        uR"re(,?\s+(?:действующ\p{L}*\s+|обративш\p{L}*\s+)?в\s+(?:интересах|защиту\s+(?:прав\s+и\s+)?(?:законных\s+)?интересов)\s+(?=\p{Lu}|«|"))re"_qs;
    if (const auto m = first(party, onBehalf, true)) {
        const QString actor = party.left(m->location());
        const QString principal = party.mid(m->end());
        if (!actor.isEmpty() && !principal.isEmpty())
            return partyNominative(actor, sentenceCase) + u", "_qs +
                   partyNominative(principal, GramCase::genitive);
    }
    // A list of parties: each in turn.
    QStringList pieces = party.split(u", "_qs);
    for (QString &piece : pieces)
        piece = oneParty(piece, sentenceCase);
    return pieces.join(u", "_qs);
}

} // namespace CaseParser
