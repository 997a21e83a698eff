#include "CaseParser.h"

namespace CaseParser {

namespace {

// Arbitration: a letter А (Cyrillic or Latin) with the court's code, the number and the year.
const QString arbitration = u"(?<![\\p{L}\\d])([АA]\\d{2,3})\\s*[-–—]\\s*(\\d{1,8})\\s*/\\s*(\\d{2,4})"_qs;
// Armenian: up to six capitals (optionally a digit), then three numbers.
const QString armenian =
    u"([\\x{0531}-\\x{0556}]{1,6}\\d?)\\s*/\\s*(\\d{2,6})\\s*/\\s*(\\d{2})\\s*/\\s*(\\d{2})"_qs;
// General jurisdiction: "2-1234/2024", "2а-12/24", "33-1/2024 (2-5/2023)".
const QString body =
    u"(\\d{1,2}[а-яА-Я]{0,2}(?:/\\d{1,2})?\\s*[-–]\\s*\\d{1,7}\\s*/\\s*\\d{2,4}(?:\\s*\\(\\s*\\d{1,2}[а-я]?[-–]\\d{1,7}/\\d{2,4}\\s*\\))?)"_qs;
const QString prefixes[] = {
    u"(?:дел[оау]|материал|производств[оау])\\s*(?:№|N|No\\.?|номер)\\s*"_qs,
    u"№\\s*"_qs,
};

} // namespace

QString caseNumber(const QString &flat)
{
    if (flat.isEmpty())
        return {};

    // Searched in the whole text first: an arbitration number wins over an earlier number of another form.
    if (const auto m = first(flat, arbitration)) {
        return u"А"_qs + grp(flat, m, 1).mid(1) + u'-' + grp(flat, m, 2) + u'/' + grp(flat, m, 3);
    }
    if (const auto m = first(flat, armenian)) {
        return QStringList{grp(flat, m, 1), grp(flat, m, 2), grp(flat, m, 3), grp(flat, m, 4)}.join(u'/');
    }
    for (const QString &prefix : prefixes) {
        if (const auto m = first(flat, prefix + body, true)) {
            QString number = grp(flat, m, 1);
            number = replaceAll(number, u"\\s+"_qs, QString());
            number.replace(u'–', u'-');
            return number;
        }
    }
    return {};
}

} // namespace CaseParser
