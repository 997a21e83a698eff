/*
 * Builds the hearings table in memory and writes it to a file. Each case is paired with its next
 * hearing, the pairs are sorted, and each pair becomes one row after a title line.
 */
#include "HearingsCsv.h"

#include "Clock.h"
#include "CsvWriter.h"
#include "FileStore.h"
#include "L10n.h"

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

QByteArray HearingsCsv::data(const QList<CourtCase> &cases)
{
    struct Row
    {
        // Points into `cases`, which outlives the rows.
        const CourtCase *c;
        std::optional<Hearing> next;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(cases.size()));
    for (const CourtCase &c : cases)
        rows.push_back({&c, c.next()});
    // Cases without a coming hearing go last, in list order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        // Two cases without a coming hearing compare as equal both ways, which a valid ordering
        // needs and which lets the stable sort keep their order.
        if (!a.next || !b.next)
            return a.next.has_value() && !b.next.has_value();
        return a.next->date < b.next->date;
    });

    CsvWriter csv(CsvWriter::Quoting::always);
    csv.addLine(L(u"csv.cases"_s));
    const QTimeZone zone = Clock::timeZone();
    for (const Row &r : rows) {
        // A last hearing is shown but plays no part in the sorting; a case with neither gets an
        // empty date cell.
        const std::optional<Hearing> shown = r.next ? r.next : r.c->last();
        const QString date = shown ? shown->date.toTimeZone(zone).toString(u"dd.MM.yyyy HH:mm"_s) : QString();
        const CourtCase &c = *r.c;
        csv.addRow({date, c.number, c.title, c.judge, c.plaintiff, c.defendant, c.others, c.court});
    }
    return csv.data();
}

bool HearingsCsv::write(const QList<CourtCase> &cases, const QString &path, QString *error)
{
    return FileStore::writeAtomically(path, data(cases), error);
}
