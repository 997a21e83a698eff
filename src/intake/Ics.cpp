/*
 * Turns cases into the text of an iCalendar file. text() picks the hearings, appendEvent() adds
 * the lines of each one to a shared list, and at the end every line is folded and closed with a
 * line break. Free text is escaped when its line is built, so folding measures the final
 * characters.
 */
#include "Ics.h"

#include "Clock.h"
#include "L10n.h"
#include "UuidText.h"

#include <QStringList>
#include <QTextBoundaryFinder>

using namespace Qt::Literals::StringLiterals;

namespace {

QString utcStamp(const QDateTime &instant)
{
    return instant.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
}

QString localDate(const QDate &day)
{
    return day.toString(u"yyyyMMdd"_s);
}

QString joinNonEmpty(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.isEmpty())
            kept.append(p);
    return kept.join(separator);
}

void appendEvent(QStringList &lines, const CourtCase &c, const Hearing &h, const QDateTime &now)
{
    using Ics::escape;
    // The UID is built from the hearing's own id, so exporting it again gives the same UID and a
    // calendar can match the two events.
    lines << u"BEGIN:VEVENT"_s << u"UID:"_s + UuidText::toString(h.id) + u"@pellanor"_s
          << u"DTSTAMP:"_s + utcStamp(now);
    if (h.hasTime) {
        // Timed hearings get a fixed length of one hour.
        lines << u"DTSTART:"_s + utcStamp(h.date) << u"DTEND:"_s + utcStamp(h.date.addSecs(3600));
    } else {
        // The end date of an all-day event is exclusive: a hearing on the 10th ends on the 11th.
        const QDate day = Clock::localDate(h.date);
        lines << u"DTSTART;VALUE=DATE:"_s + localDate(day)
              << u"DTEND;VALUE=DATE:"_s + localDate(day.addDays(1));
    }
    lines << u"SUMMARY:"_s + escape(joinNonEmpty({c.number, c.title}, u" — "_s));
    const QString room = Hearing::roomLine(h.room, L(u"room"_s));
    lines << u"LOCATION:"_s + escape(joinNonEmpty({c.court, room}, u", "_s));
    // An empty value yields an empty string, which joinNonEmpty() drops, so no label stands alone.
    auto labelled = [](const QString &key, const QString &value) {
        return value.isEmpty() ? QString() : L(key) + u": "_s + value;
    };
    lines << u"DESCRIPTION:"_s + escape(joinNonEmpty({h.kind, labelled(u"cf.judge"_s, c.judge),
                                                      labelled(u"cf.plaintiff"_s, c.plaintiff),
                                                      labelled(u"cf.defendant"_s, c.defendant)},
                                                     u"\n"_s));
    // The two reminders fire one day and two hours before the start.
    lines << u"BEGIN:VALARM"_s << u"ACTION:DISPLAY"_s << u"DESCRIPTION:"_s + escape(L(u"n.tomorrow"_s))
          << u"TRIGGER:-P1D"_s << u"END:VALARM"_s;
    lines << u"BEGIN:VALARM"_s << u"ACTION:DISPLAY"_s << u"DESCRIPTION:"_s + escape(L(u"n.soon"_s))
          << u"TRIGGER:-PT2H"_s << u"END:VALARM"_s;
    lines << u"END:VEVENT"_s;
}

} // namespace

namespace Ics {

QString escape(const QString &value)
{
    QString out = value;
    // Backslashes go first: "a;b" becomes "a\;b", and a later pass over backslashes would double
    // the one just added.
    out.replace(u"\\"_s, u"\\\\"_s);
    out.replace(u";"_s, u"\\;"_s);
    out.replace(u","_s, u"\\,"_s);
    // A bare carriage return would end the content line for some readers, so every line break is escaped.
    out.replace(u"\r\n"_s, u"\\n"_s);
    // The pair was replaced above, so "\r\n" gives one escaped break here, not two.
    out.replace(u"\n"_s, u"\\n"_s);
    out.replace(u"\r"_s, u"\\n"_s);
    return out;
}

// Splits by UTF-8 bytes but between whole graphemes, so no letter is cut. The 73 bytes plus the
// leading space of a continuation stay within the format's limit of 75. Forty two-byte Cyrillic
// letters give a chunk of 36 (72 bytes), as one more would reach 74, and then a chunk of 4.
QString fold(const QString &line)
{
    QStringList chunks;
    QString chunk;
    int bytes = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1 && start < line.size();
         start = end, end = finder.toNextBoundary()) {
        const QStringView character = QStringView(line).mid(start, end - start);
        const int b = static_cast<int>(character.toUtf8().size());
        if (bytes + b > 73) {
            chunks.append(chunk);
            chunk.clear();
            bytes = 0;
        }
        chunk += character;
        bytes += b;
    }
    chunks.append(chunk);
    return chunks.join(u"\r\n "_s);
}

Calendar text(const QList<CourtCase> &cases)
{
    // One instant serves both the cutoff and the stamp of every event.
    const QDateTime now = Clock::now();
    // 30 calendar days back in the user's time zone.
    const QDateTime cutoff = now.toTimeZone(Clock::timeZone()).addDays(-30);
    QStringList lines{u"BEGIN:VCALENDAR"_s, u"VERSION:2.0"_s, u"PRODID:-//Pellanor//RU"_s,
                      u"CALSCALE:GREGORIAN"_s, u"X-WR-CALNAME:"_s + escape(L(u"app"_s))};
    Calendar out;
    for (const CourtCase &c : cases) {
        if (c.archived)
            continue;
        for (const Hearing &h : c.hearings) {
            if (h.postponed || h.date < cutoff)
                continue;
            appendEvent(lines, c, h, now);
            ++out.events;
        }
    }
    lines << u"END:VCALENDAR"_s;
    QString text;
    for (const QString &line : lines)
        text += fold(line) + u"\r\n"_s;
    out.text = text;
    return out;
}

} // namespace Ics
