// Scores the parser on a folder of labelled acts: every NAME.txt there has an entry in expected.json (a list
// of objects with "file", "lang", "number", "court", "judge", "plaintiff", "defendant", "actType", "actDate",
// "hearing", "room", "isPostponement"). Prints a table per field and language, every miss with its file and
// both values, and one summary line.
//
// Usage: eval_ParseActs FOLDER [--no-misses]
//
// Strings are equal when they are after collapsing white space and writing every kind of quotation mark as
// ". A party also matches when one value contains the other (labels may carry a "в лице ..." tail that the
// parser leaves out, or leave out a town the parser keeps); a list of parties may be parted by commas or
// semicolons, and its first letter may be of either case. The act kind is compared without what the act is
// about ("Определение об отложении ..." counts as "Определение"), and a kind named more fully than its label
// counts. A room is compared by what names it, without the words "зал", "кабинет", the number sign or a
// floor. Dates are "YYYY-MM-DD"; a hearing is "YYYY-MM-DDTHH:MM" when its time was found.
#include "CaseParser.h"
#include "EvalText.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

bool sameParty(const QString &want, const QString &have)
{
    if (want.isEmpty() || have.isEmpty())
        return want.isEmpty() && have.isEmpty();
    QString w = want;
    QString h = have;
    w.replace(u';', u',');
    h.replace(u';', u',');
    if (w.contains(h) || h.contains(w))
        return true;
    // A label written as the name stands mid-sentence ("общество с ...") is the same party as the
    // capitalised field.
    const auto lowerFirst = [](const QString &s) { return QString(s.left(1).toLower() + s.mid(1)); };
    return lowerFirst(w).contains(lowerFirst(h)) || lowerFirst(h).contains(lowerFirst(w));
}

// The kind of act without its subject.
QString kindOnly(const QString &actType)
{
    static const QRegularExpression subject(u"\\s+(?:о|об|по)\\s.*$"_qs);
    QString s = actType;
    s.remove(subject);
    return s;
}

// A kind the parser names more fully than the label counts ("Протокол судебного заседания" for
// "Протокол", "Протокольное определение" for "Определение"); one it names less fully does not.
bool sameKind(const QString &want, const QString &have)
{
    if (want.isEmpty() || have.isEmpty())
        return want.isEmpty() && have.isEmpty();
    const QStringList haveWords = have.toLower().split(u' ', Qt::SkipEmptyParts);
    for (const QString &w : want.toLower().split(u' ', Qt::SkipEmptyParts)) {
        bool found = false;
        for (const QString &h : haveWords)
            found = found || h == w || (h.size() > 4 && w.size() > 4 && h.left(5) == w.left(5));
        if (!found)
            return false;
    }
    return true;
}

// A room by what names it: labels may write the word and the sign ("зал № 5", "նիստերի դահլիճ N 3") or a
// floor after it ("5010 (5 этаж)") where the parser gives the room alone.
QString roomKey(const QString &room)
{
    static const QRegularExpression words(
        u"(?:зал\\p{L}*|кабинет\\p{L}*|каб\\.|аудитори\\p{L}*|судебн\\p{L}*|заседани\\p{L}*|նիստերի|"
        u"դահլիճ\\p{L}*|սենյակ\\p{L}*|№|\\bN\\b|\\(\\s*\\d+\\s*этаж\\s*\\))"_qs,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString s = room;
    s.remove(words);
    return s.simplified();
}

QString day(const std::optional<QDateTime> &d)
{
    return d ? d->toLocalTime().date().toString(Qt::ISODate) : QString();
}

QString hearing(const ParsedAct &act)
{
    if (!act.hearing)
        return {};
    const QDateTime local = act.hearing->toLocalTime();
    return act.hearingHasTime ? local.toString(u"yyyy-MM-dd'T'HH:mm"_qs) : local.date().toString(Qt::ISODate);
}

QString shown(const QString &value)
{
    return value.isEmpty() ? u"—"_qs : u"«"_qs + value + u"»"_qs;
}

struct Score
{
    int right = 0;
    int total = 0;
};

const char *const fields[] = {"number",  "court",   "judge",   "plaintiff", "defendant",
                              "actType", "actDate", "hearing", "room",      "isPostponement"};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [--no-misses]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool showMisses = !(argc > 2 && QByteArray(argv[2]) == "--no-misses");

    QFile labels(QDir(folder).filePath(u"expected.json"_qs));
    if (!labels.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(labels.fileName()));
        return 2;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(labels.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(labels.fileName()), qPrintable(error.errorString()));
        return 2;
    }

    QMap<QString, QMap<QString, Score>> scores; // field -> language -> score ("all" too)
    QStringList misses;
    int statedHearings = 0;
    int hearingsFound = 0;
    int falseHearings = 0;
    int falsePostponements = 0;
    int acts = 0;

    for (const QJsonValue &entry : doc.array()) {
        const QJsonObject e = entry.toObject();
        const QString file = e.value(u"file"_qs).toString();
        QFile act(QDir(folder).filePath(file));
        if (!act.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(act.fileName()));
            return 2;
        }
        ++acts;
        const QString lang = e.value(u"lang"_qs).toString();
        const ParsedAct p = CaseParser::parse(QString::fromUtf8(act.readAll()));

        const QMap<QString, QString> got = {
            {u"number"_qs, p.number},
            {u"court"_qs, p.court},
            {u"judge"_qs, p.judge},
            {u"plaintiff"_qs, p.plaintiff},
            {u"defendant"_qs, p.defendant},
            {u"actType"_qs, kindOnly(p.actType)},
            {u"actDate"_qs, day(p.actDate)},
            {u"hearing"_qs, hearing(p)},
            {u"room"_qs, p.room},
            {u"isPostponement"_qs, p.isPostponement ? u"true"_qs : u"false"_qs},
        };
        for (const char *key : fields) {
            const QString field = QString::fromLatin1(key);
            const QJsonValue v = e.value(field);
            const QString want = v.isBool() ? (v.toBool() ? u"true"_qs : u"false"_qs) : v.toString();
            const QString have = got.value(field);
            const bool party = field == u"plaintiff" || field == u"defendant";
            bool ok =
                party ? sameParty(canonical(want), canonical(have)) : canonical(want) == canonical(have);
            if (field == u"actType")
                ok = sameKind(canonical(want), canonical(have));
            else if (field == u"room")
                ok = roomKey(canonical(want)) == roomKey(canonical(have));
            for (const QString &group : {lang, u"all"_qs}) {
                Score &s = scores[field][group];
                ++s.total;
                s.right += ok ? 1 : 0;
            }
            if (!ok)
                misses.append(u"%1  %2: expected %3, got %4"_qs.arg(file, field, shown(want), shown(have)));
        }

        const QString wantHearing = e.value(u"hearing"_qs).toString();
        if (!wantHearing.isEmpty()) {
            ++statedHearings;
            hearingsFound += hearing(p) == wantHearing ? 1 : 0;
        } else if (p.hearing) {
            ++falseHearings;
        }
        if (!e.value(u"isPostponement"_qs).toBool() && p.isPostponement)
            ++falsePostponements;
    }

    QStringList languages;
    for (const auto &byLang : std::as_const(scores)) {
        for (auto it = byLang.cbegin(); it != byLang.cend(); ++it) {
            if (it.key() != u"all" && !languages.contains(it.key()))
                languages.append(it.key());
        }
    }
    languages.sort();
    languages.append(u"all"_qs);

    const auto cell = [](const Score &s) {
        const double share = s.total ? 100.0 * s.right / s.total : 0.0;
        return u"%1/%2 %3%"_qs.arg(s.right).arg(s.total).arg(share, 0, 'f', 0).leftJustified(14);
    };
    out() << QString(u"field"_qs).leftJustified(16);
    for (const QString &l : std::as_const(languages))
        out() << l.leftJustified(14);
    out() << '\n';
    for (const char *key : fields) {
        const QString field = QString::fromLatin1(key);
        out() << field.leftJustified(16);
        for (const QString &l : std::as_const(languages))
            out() << cell(scores[field][l]);
        out() << '\n';
    }
    if (showMisses) {
        out() << "\nmisses:\n";
        for (const QString &m : std::as_const(misses))
            out() << "  " << m << '\n';
    }
    const auto percent = [&](const char *key) -> QString {
        const Score s = scores[QString::fromLatin1(key)][u"all"_qs];
        return QString::number(s.total ? 100.0 * s.right / s.total : 0.0, 'f', 0) + u'%';
    };
    out() << "\nsummary: " << acts << " acts; number " << percent("number") << ", court " << percent("court")
          << ", judge " << percent("judge") << ", act kind " << percent("actType") << ", act date "
          << percent("actDate") << "; hearings found " << hearingsFound << "/" << statedHearings
          << "; hearings where none " << falseHearings << "; postponements where none " << falsePostponements
          << '\n';
    out().flush();
    return 0;
}
