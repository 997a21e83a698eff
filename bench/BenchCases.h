/*
 * Fills a list of court cases in one loop, where a case's position in the list and the Shape
 * settle its texts, number and dates. Lists made with equal shapes agree in these, but attachment
 * ids are random and differ from call to call. Code that matches two lists by those ids has to
 * copy one rather than make it twice.
 */
#pragma once

// Realistic case lists for the benchmarks: Cyrillic texts, three hearings and two attached acts per case.
#include "CourtCase.h"

#include <QList>

namespace BenchCases {

struct Shape
{
    QDateTime base = QDateTime(QDate(2025, 1, 10), QTime(9, 0), Qt::UTC);
    int seed = 0;                      // another seed gives other numbers and dates, as another profile would
    bool postponedAndArchived = false; // every seventh hearing postponed, every tenth case archived
};

inline QList<CourtCase> make(int count, const Shape &shape = {})
{
    QList<CourtCase> cases;
    cases.reserve(count);
    const QDateTime &base = shape.base;
    for (int i = 0; i < count; ++i) {
        CourtCase c = CourtCase::blank();
        c.created = base.addSecs(i * 60);
        c.updated = c.created.addDays(3);
        // Each seed has a block of 100,000 numbers: seed 0 starts at 10000 and seed 1 at 110000,
        // so lists of up to 100,000 cases from different seeds share no number.
        c.number = QStringLiteral("А40-%1/2024").arg(shape.seed * 100000 + 10000 + i);
        c.court = QStringLiteral("Арбитражный суд города Москвы");
        c.title = QStringLiteral("О взыскании задолженности по договору поставки № %1").arg(i);
        c.judge = QStringLiteral("Иванова Мария Петровна");
        c.plaintiff = QStringLiteral("ООО «Ромашка»");
        c.defendant = QStringLiteral("АО «Северные линии»");
        c.others = QStringLiteral("ИФНС России № 5 по г. Москве");
        c.notes = QStringLiteral("Позвонить клиенту до заседания; подготовить отзыв");
        for (int h = 0; h < 3; ++h) {
            // The first date wraps after 200 cases: case 205 with seed 0 sits 5, 19 and 33 days
            // after the base.
            Hearing hearing = Hearing::create(base.addDays((i + shape.seed) % 200 + h * 14));
            hearing.room = QStringLiteral("зал № %1").arg(h + 3);
            hearing.kind = QStringLiteral("Определение о назначении");
            // Cases 5, 6 and 7 get their third, second and first hearing postponed, cases 1 to 4
            // none.
            hearing.postponed = shape.postponedAndArchived && (i + h) % 7 == 0;
            c.hearings.append(hearing);
        }
        for (int a = 0; a < 2; ++a) {
            CaseAttachment att;
            att.id = QUuid::createUuid();
            att.name = QStringLiteral("Определение от %1").arg(a + 1);
            att.file = QStringLiteral("%1.pdf").arg(att.id.toString(QUuid::WithoutBraces));
            att.link = QStringLiteral("https://kad.example/Document/Pdf/%1").arg(i);
            att.actType = QStringLiteral("Определение");
            att.actDate = base.addDays(i % 100 + a);
            att.added = base.addDays(i % 100 + a + 1);
            c.attachments.append(att);
        }
        c.archived = shape.postponedAndArchived && i % 10 == 0;
        cases.append(c);
    }
    return cases;
}

} // namespace BenchCases
