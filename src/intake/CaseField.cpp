/*
 * Gives access to case fields by enum value, for court cases and parsed acts through the same
 * functions. get() and set() go through slot(), which picks the member, while rawValue() supplies
 * the names that fromRawValue() and label() build on. A new field has to be added to both switches
 * and to all().
 */
#include "CaseField.h"

#include "L10n.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Works for const and mutable records alike.
template <typename Record> auto slot(Record &r, CaseField field) -> decltype(&r.number)
{
    // The returned pointer is const when the record is, so get() can read const records and set()
    // can write. The seven members must share one type for this to compile.
    switch (field) {
    case CaseField::number:
        return &r.number;
    case CaseField::court:
        return &r.court;
    case CaseField::title:
        return &r.title;
    case CaseField::judge:
        return &r.judge;
    case CaseField::plaintiff:
        return &r.plaintiff;
    case CaseField::defendant:
        return &r.defendant;
    case CaseField::others:
        return &r.others;
    }
    // A value outside the enum is undefined behaviour here, so convert raw text with
    // fromRawValue() and not with a cast.
    Q_UNREACHABLE();
    return &r.number;
}

} // namespace

namespace CaseFields {

// The list order is the order of display, and fromRawValue() can find only what is listed here.
const QList<CaseField> &all()
{
    static const QList<CaseField> fields = {CaseField::number, CaseField::court,     CaseField::title,
                                            CaseField::judge,  CaseField::plaintiff, CaseField::defendant,
                                            CaseField::others};
    return fields;
}

QString rawValue(CaseField field)
{
    switch (field) {
    case CaseField::number:
        return u"number"_s;
    case CaseField::court:
        return u"court"_s;
    case CaseField::title:
        return u"title"_s;
    case CaseField::judge:
        return u"judge"_s;
    case CaseField::plaintiff:
        return u"plaintiff"_s;
    case CaseField::defendant:
        return u"defendant"_s;
    case CaseField::others:
        return u"others"_s;
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<CaseField> fromRawValue(const QString &raw)
{
    for (CaseField field : all()) {
        // The comparison is exact: "court" gives CaseField::court, "Court" gives none.
        if (rawValue(field) == raw)
            return field;
    }
    return std::nullopt;
}

QString label(CaseField field)
{
    // CaseField::judge looks up "cf.judge", so renaming a raw value also needs a new text key.
    return L(u"cf."_s + rawValue(field));
}

QString get(const CourtCase &c, CaseField field)
{
    return *slot(c, field);
}

QString get(const ParsedAct &act, CaseField field)
{
    return *slot(act, field);
}

void set(CourtCase &c, CaseField field, const QString &value)
{
    *slot(c, field) = value;
}

void set(ParsedAct &act, CaseField field, const QString &value)
{
    *slot(act, field) = value;
}

} // namespace CaseFields
