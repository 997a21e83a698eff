#include "CaseParser.h"

namespace CaseParser {

namespace {

// Arbitration: a letter А (Cyrillic or Latin) with the court's code, the number and the year.
// What a court adds to it, written on without a space ("/03-17б", "/2009/230/12"), is part of the number.
const QString arbitration =
    u"(?<![\\p{L}\\d])([АA]\\d{2,3})\\s*[-–—]\\s*(\\d{1,8})\\s*/\\s*(\\d{2,4})((?:[-/]\\d{1,6}[а-яё]{0,2}(?![\\p{L}\\d]))*)"_qs;
// Armenian: up to six capitals (optionally a digit), then three numbers.
// The letters may be mixed case ("ՍնԴ").
const QString armenian =
    u"((?<![\\x{0531}-\\x{0587}])[\\x{0531}-\\x{0556}][\\x{0531}-\\x{0556}\\x{0561}-\\x{0587}]{0,5}\\d?)\\s*/\\s*(\\d{2,6})\\s*/\\s*(\\d{2})\\s*/\\s*(\\d{2})"_qs;
// The Supreme Court's own numbers ("306-ЭС24-1234", "7-КГ24-12-К3", "45-УД23-9-К7") and the former
// Supreme Arbitration Court's ("ВАС-2481/11").
const QString supreme =
    u"(?<![\\p{L}\\d\\-/])(\\d{1,3}-[А-ЯЁ]{1,4}\\d{2}-\\d[0-9А-ЯЁ]{0,6}(?:-[0-9А-ЯЁ]{1,6})*|ВАС-\\d{1,6}/\\d{2})(?![\\p{L}\\d])"_qs;
// An older cassation court's number with a letter prefix: "КГ-А55/987-07".
const QString cassation = u"(?<![\\p{L}\\d])([А-ЯЁ]{1,3}-[АA]\\d{2,3}/\\d{1,7}-\\d{2,4})(?!\\d)"_qs;
// General jurisdiction: "2-1234/2024", "2а-12/24", "2-3-417/2022", "33-1/2024 (2-5/2023)"; a magistrate's
// "2-512/73-2025" with the district's number before the year.
const QString body = u"(\\d{1,2}[а-яА-Я]{0,2}(?:/"
                     u"\\d{1,2})?(?:\\s*[-–]\\s*\\d{1,2}(?=\\s*[-–]))?\\s*[-–]\\s*\\d{1,7}\\s*/"
                     u"\\s*(?:\\d{1,3}-\\d{4}(?!\\d)|\\d{2,4})"
                     u"(?:\\s*\\(\\s*\\d{1,2}[а-я]?[-–]\\d{1,7}/\\d{2,4}\\s*\\))?)"_qs;
// Its prefixes; the first number in the text wins, so this court's own number printed in the heading wins
// over the first-instance number quoted after it.
const QString prefix = u"(?:(?:дел[оау]|материал|производств[оау])\\s*(?:№|N|No\\.?|номер)\\s*|№\\s*)"_qs;

// A material not yet a case is numbered by letters: "Материал № М-742/2026". Only after the word, since a
// bare "№ К-15/2024" is as likely an order's number.
const QString lettered =
    u"(?:дел[оау]|материал\\p{L}*|производств[оау])\\s*(?:№|N)\\s*([А-ЯЁ]{1,2}\\s*[-–]\\s*\\d{1,"
    u"7}\\s*/\\s*\\d{2,4})(?![\\d/\\-])"_qs;

// The act's kind printed in capitals ends its heading.
const QString kindHeading =
    u"(?<!\\p{L})(?:ОПРЕДЕЛЕНИЕ|РЕШЕНИЕ|ПОСТАНОВЛЕНИЕ|ПРИГОВОР|ПРОТОКОЛ|СУДЕБНЫЙ ПРИКАЗ)(?!\\p{L})"_qs;
const QString ownCase = u"(?:дел[оау]|материал|производств[оау])\\s*(?:№|N)"_qs;

const QString dashedOnly = u"дел[оау]\\s*(?:№|N)\\s*(\\d{1,2}-\\d{1,7}-\\d{2,4})(?![\\d/\\-])"_qs;

} // namespace

QString caseNumber(const QString &flat)
{
    if (flat.isEmpty())
        return {};

    const auto arbitrationMatch = first(flat, arbitration);
    const auto generalMatch = first(flat, prefix + body, true);
    // A court that numbers its own cases prints its number before the number of the case below, whichever
    // form that one has.
    const auto beforeOthers = [&](const std::optional<RegexMatch> &m) {
        return m && (!arbitrationMatch || m->location() < arbitrationMatch->location()) &&
               (!generalMatch || m->location() < generalMatch->location());
    };
    if (const auto m = first(flat, supreme); beforeOthers(m))
        return grp(flat, m, 1);
    // The case's number in the heading is the act's own; an arbitration number met only in the body is
    // another court's case the text speaks of.
    if (generalMatch && arbitrationMatch && arbitrationMatch->location() > generalMatch->location() &&
        matches(flat, ownCase, true, generalMatch->location(), generalMatch->location() + 20)) {
        const auto heading = first(flat, kindHeading);
        if (heading && generalMatch->location() < heading->location() &&
            heading->location() < arbitrationMatch->location())
            return replaceAll(grp(flat, generalMatch, 1), u"\\s+"_qs, QString()).replace(u'–', u'-');
    }
    // Searched in the whole text next: an arbitration number wins over an earlier number of another form.
    if (const auto &m = arbitrationMatch) {
        return u"А"_qs + grp(flat, m, 1).mid(1) + u'-' + grp(flat, m, 2) + u'/' + grp(flat, m, 3) +
               grp(flat, m, 4);
    }
    if (const auto m = first(flat, cassation); beforeOthers(m)) {
        QString number = grp(flat, m, 1);
        number.replace(u'A', u'А');
        return number;
    }
    if (const auto m = first(flat, armenian)) {
        return QStringList{grp(flat, m, 1), grp(flat, m, 2), grp(flat, m, 3), grp(flat, m, 4)}.join(u'/');
    }
    if (const auto m = first(flat, lettered, true);
        m && (!generalMatch || m->location() < generalMatch->location())) {
        QString number = replaceAll(grp(flat, m, 1), u"\\s+"_qs, QString());
        number.replace(u'–', u'-');
        return number.toUpper();
    }
    if (const auto &m = generalMatch) {
        QString number = grp(flat, m, 1);
        number = replaceAll(number, u"\\s+"_qs, QString());
        number.replace(u'–', u'-');
        return number;
    }
    // "к делу №1-55-20": a magistrate's number written with dashes only.
    if (const auto m = first(flat, dashedOnly, true))
        return grp(flat, m, 1);
    return {};
}

} // namespace CaseParser
