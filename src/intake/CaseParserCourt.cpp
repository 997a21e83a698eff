/*
 * Finds the name of the court in an act's text. court() first looks for a heading line near the
 * top, then searches the start of the flat text with patterns for Russian names in the nominative,
 * Russian names in the genitive and Armenian names. Genitive finds pass through courtNominative(),
 * so that they come out in the same form as the others.
 */
#include "CaseParser.h"

#include <QHash>

namespace CaseParser {

namespace {

// The lookarounds demand a whole word, so "судья" and "суда" do not count as "суд".
const QString courtWord = u"(?<!\\p{L})суд(?!\\p{L})|դատարան"_qs;
// Lines that mention a court but are not its heading: addresses, signatures, the case line, narrative.
const QString excludedWords =
    u"судья|дело|№|\\d{5,}|ул\\.|тел\\.|http|адрес|www|e-mail|рассмотрев|в составе|обратил|գործ"_qs;

// One capitalised adjective, up to three more in lower case, the court word, then at most one tail
// such as a city or region: "Тверской районный суд города Москвы".
const QString nominativeCourt =
    u"((?:[А-ЯЁ][а-яё\\-]*(?:ый|ий|ой)\\s+)(?:[а-яё\\-]+(?:ый|ий|ой)\\s+){0,3}суд(?!\\p{L})"
    u"(?:\\s+(?:города|г\\.)\\s*[А-ЯЁ][а-яё\\-]+(?:-[А-ЯЁ][а-яё]+)?"
    u"|\\s+[А-ЯЁ][а-яё\\-]+\\s+(?:области|края|округа|района|республики)"
    u"|\\s+по\\s+интеллектуальным\\s+правам|\\s+Российской\\s+Федерации|\\s+общей\\s+юрисдикции"
    u"|\\s+Республики\\s+[А-ЯЁ][а-яё\\-]+)?)"_qs;
const QString genitiveCourt =
    u"((?:[А-ЯЁ][а-яё\\-]*(?:ого|его)\\s+)(?:[а-яё\\-]+(?:ого|его)\\s+){0,3}суда(?!\\p{L})"
    u"(?:\\s+(?:города|г\\.)\\s*[А-ЯЁ][а-яё\\-]+(?:-[А-ЯЁ][а-яё]+)?"
    u"|\\s+[А-ЯЁ][а-яё\\-]+\\s+(?:области|края|округа|района|республики)|\\s+общей\\s+юрисдикции)?)"_qs;
const QString armenianCourt =
    u"((?:ՀՀ\\s+)?(?:[\\x{0531}-\\x{0556}\\x{0561}-\\x{0587}]+\\s+){1,5}դատարան)"_qs;

constexpr int headingLines = 30;
constexpr qsizetype flatWindow = 4000;

// Keys are in lower case. These words would come out wrong by suffix: "городского" would turn into
// "городский", and "второго" matches no suffix at all.
const QHash<QString, QString> &irregular()
{
    static const QHash<QString, QString> words = {
        {u"городского"_qs, u"городской"_qs},
        {u"областного"_qs, u"областной"_qs},
        {u"краевого"_qs, u"краевой"_qs},
        {u"окружного"_qs, u"окружной"_qs},
        {u"тверского"_qs, u"Тверской"_qs},
        {u"второго"_qs, u"Второй"_qs},
        {u"суда"_qs, u"суд"_qs},
    };
    return words;
}

// Tried in order; the first suffix that ends the word wins.
const std::pair<QString, QString> suffixes[] = {
    {u"ского"_qs, u"ский"_qs}, {u"нного"_qs, u"нный"_qs}, {u"ного"_qs, u"ный"_qs},
    {u"того"_qs, u"тый"_qs},   {u"его"_qs, u"ий"_qs},
};

bool isHeading(const QString &line)
{
    // The length and word limits keep out fragments and running sentences that merely mention a
    // court.
    const qsizetype length = characters(line);
    return length >= 6 && length <= 160 && matches(line, courtWord, true) &&
           !matches(line, excludedWords, true) && line.split(u' ', Qt::SkipEmptyParts).size() < 15;
}

} // namespace

QString court(const QStringList &lines, const QString &flat)
{
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), headingLines); ++i) {
        if (isHeading(lines.at(i)))
            return properCase(clean(lines.at(i), 140));
    }

    // The search is limited to the first 4000 characters, as courts named further on are less
    // likely to be the issuing one.
    const qsizetype w = std::min(flat.size(), flatWindow);
    if (w > 0) {
        // The order is a priority: a nominative name anywhere in the window wins over a genitive
        // one that stands earlier.
        if (const auto m = first(flat, re(nominativeCourt), 0, w))
            return grp(flat, m, 1);
        if (const auto m = first(flat, re(genitiveCourt), 0, w))
            return courtNominative(grp(flat, m, 1));
        if (const auto m = first(flat, re(armenianCourt, true), 0, w))
            return properCase(grp(flat, m, 1));
    }
    return {};
}

// Works word by word up to "суда": "Московского районного суда города Кедровска" becomes
// "Московский районный суд города Кедровска".
QString courtNominative(const QString &name)
{
    bool stopped = false;
    QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    for (QString &word : words) {
        if (stopped)
            continue;
        if (word == u"суда") {
            // The place after the court word ("города Кедровска") keeps its own case.
            word = u"суд"_qs;
            stopped = true;
            continue;
        }
        const QString w = word.toLower();
        // Lookups use the lower-case form, so an initial capital is noted here and put back at the
        // end.
        const bool up =
            !word.isEmpty() && QChar::category(word.toUcs4().constFirst()) == QChar::Letter_Uppercase;
        QString r = irregular().value(w);
        // A null string means the word is not in the table. If no suffix fits either, it stays as
        // it was apart from lower-casing after the first letter.
        if (r.isNull()) {
            r = w;
            for (const auto &[suffix, ending] : suffixes) {
                if (w.endsWith(suffix)) {
                    // "районного" ends in "нного": "райо" plus "нный" gives "районный".
                    r = w.left(w.size() - suffix.size()) + ending;
                    break;
                }
            }
        }
        word = up ? capitalized(r) : r;
    }
    return words.join(u' ');
}

} // namespace CaseParser
