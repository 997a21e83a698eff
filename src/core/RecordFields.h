#pragma once

#include "CourtCase.h"
#include "TextEquality.h"

#include <QHash>
#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

// The one list of the fields of a case, its hearings and its acts. The record coder, the fast case-list
// reader, the records' equality and hash, the case-file encoder and the sync's merge all walk these tables,
// so a field added to a record and to its table is written, read, compared and merged with no other edit.
namespace RecordFields {

// What a field is to the code that walks it.
enum Flag : unsigned
{
    none = 0,
    key = 1u << 0,       // the record's id: one case on both sides of a merge, never merged
    made = 1u << 1,      // when the record was made: a stamp; the merge keeps the earlier
    changed = 1u << 2,   // when it was last changed: a stamp; the merge keeps the later
    recurring = 1u << 3, // a text that recurs from record to record: the fast reader keeps one copy
};

// What reading does when the document lacks the field.
enum class Missing
{
    keep,    // the value of a new record (nothing for an optional one)
    fails,   // absent: the record does not read
    freshId, // absent: a new id
    now,     // absent or null: now, in whole seconds
    orElse,  // absent or null: the value of the field `orElse`, read before it
};

template <class R, class T> struct Field
{
    using Record = R;
    using Type = T;

    std::string_view key;
    T R::*member;
    unsigned flags = none;
    Missing missing = Missing::keep;
    T R::*orElse = nullptr;
};

template <class R, class T>
constexpr Field<R, T> field(std::string_view key, T R::*member, unsigned flags = none,
                            Missing missing = Missing::keep, T R::*orElse = nullptr)
{
    return {key, member, flags, missing, orElse};
}

// Each record's name (as errors call it) and fields, in the order the coder writes them.
template <class R> struct Table;

template <> struct Table<Hearing>
{
    static constexpr std::string_view name = "hearing";
    static constexpr auto fields = std::tuple{
        field("id", &Hearing::id, key, Missing::freshId),
        field("date", &Hearing::date, none, Missing::fails),
        field("hasTime", &Hearing::hasTime),
        field("room", &Hearing::room, recurring),
        field("kind", &Hearing::kind, recurring),
        field("postponed", &Hearing::postponed),
        field("note", &Hearing::note, recurring),
    };
};

template <> struct Table<CaseAttachment>
{
    static constexpr std::string_view name = "attachment";
    static constexpr auto fields = std::tuple{
        field("id", &CaseAttachment::id, key, Missing::freshId),
        field("name", &CaseAttachment::name, recurring),
        field("file", &CaseAttachment::file),
        field("link", &CaseAttachment::link),
        field("actType", &CaseAttachment::actType, recurring),
        field("actDate", &CaseAttachment::actDate),
        field("added", &CaseAttachment::added, none, Missing::now),
    };
};

template <> struct Table<CourtCase>
{
    static constexpr std::string_view name = "case";
    static constexpr auto fields = std::tuple{
        field("id", &CourtCase::id, key, Missing::fails),
        field("number", &CourtCase::number),
        field("court", &CourtCase::court, recurring),
        field("title", &CourtCase::title),
        field("judge", &CourtCase::judge, recurring),
        field("plaintiff", &CourtCase::plaintiff, recurring),
        field("defendant", &CourtCase::defendant, recurring),
        field("others", &CourtCase::others, recurring),
        field("notes", &CourtCase::notes),
        field("hearings", &CourtCase::hearings),
        field("attachments", &CourtCase::attachments),
        field("archived", &CourtCase::archived),
        field("created", &CourtCase::created, made, Missing::now),
        field("updated", &CourtCase::updated, changed, Missing::orElse, &CourtCase::created),
    };
};

template <class R>
concept Record = requires
{
    Table<R>::fields;
};

template <class R>
inline constexpr size_t count = std::tuple_size_v<std::remove_const_t<decltype(Table<R>::fields)>>;

// The keys of a record's fields, by their place.
template <class R>
inline constexpr std::array<std::string_view, count<R>>
    keys = std::apply([](const auto &...f) { return std::array<std::string_view, count<R>>{f.key...}; },
                      Table<R>::fields);

// Calls `f` with each field of R, in order.
template <class R, class F> constexpr void forEach(F &&f)
{
    std::apply([&](const auto &...fields) { (f(fields), ...); }, Table<R>::fields);
}

// A list of records, such as a case's hearings.
template <class T> struct ListOf
{
};
template <Record E> struct ListOf<QList<E>>
{
    using Element = E;
};
template <class T>
concept RecordList = requires
{
    typename ListOf<T>::Element;
};

template <class T> struct IsOptional : std::false_type
{
};
template <class T> struct IsOptional<std::optional<T>> : std::true_type
{
};

// How two records are compared. Texts are the same when they differ only in Unicode composition
// (TextEquality) unless `exactText` asks for the very same code units.
enum Compare : unsigned
{
    canonical = 0,         // every field, as the records' ==
    exactText = 1u << 0,   // this record's texts exactly
    exactNested = 1u << 1, // the texts of its hearings and acts too
    skipStamps = 1u << 2,  // not the `made` and `changed` stamps
    // Texts and lists the very same copies, not a character compared: what an unchanged case shares
    // between two of the store's lists.
    sharedCopies = 1u << 3,
    // The very bytes the coder would write: the case-file encoder reuses a case's bytes only then.
    exact = exactText | exactNested,
    // What the merge compares: each field as it picks it (a text exactly, a hearing or act by its ==),
    // stamps aside.
    content = exactText | skipStamps,
};

// `how` is fixed where it is used, so that each comparison is compiled for its options.
template <unsigned how = canonical, Record R> bool same(const R &a, const R &b);

template <unsigned how> bool sameText(const QString &a, const QString &b)
{
    if constexpr ((how & exactText) != 0)
        return a == b;
    else
        return TextEquality::same(a, b);
}

template <unsigned how, class T> bool sameValue(const T &a, const T &b)
{
    if constexpr ((how & sharedCopies) != 0 && (std::is_same_v<T, QString> || RecordList<T>)) {
        return a.size() == b.size() && a.constData() == b.constData();
    } else if constexpr (std::is_same_v<T, QString>) {
        return sameText<how>(a, b);
    } else if constexpr (std::is_same_v<T, std::optional<QString>>) {
        return a.has_value() == b.has_value() && (!a || sameValue<how>(*a, *b));
    } else if constexpr (RecordList<T>) {
        if (a.size() != b.size())
            return false;
        if (a.constData() == b.constData())
            return true;
        constexpr unsigned inner = (how & exactNested) ? exact : canonical;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (!same<inner>(a.at(i), b.at(i)))
                return false;
        return true;
    } else {
        return a == b;
    }
}

template <unsigned how, Record R> bool same(const R &a, const R &b)
{
    return std::apply(
        [&](const auto &...f) {
            return ((((how & skipStamps) && (f.flags & (made | changed))) ||
                     sameValue<how>(a.*f.member, b.*f.member)) &&
                    ...);
        },
        Table<R>::fields);
}

// A hash that agrees with `same` for `how`: with the records' ==, or for `exact` one that tells texts
// composed otherwise apart.
template <Record R> size_t hash(const R &r, size_t seed = 0, unsigned how = canonical);

template <class T> size_t hashValue(const T &v, size_t seed, unsigned how)
{
    QtPrivate::QHashCombine combine;
    if constexpr (std::is_same_v<T, QString>) {
        return (how & exactText) ? combine(seed, v) : TextEquality::hash(v, seed);
    } else if constexpr (std::is_same_v<T, std::optional<QString>>) {
        seed = combine(seed, v.has_value());
        return v ? hashValue(*v, seed, how) : seed;
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return combine(seed, v.toMSecsSinceEpoch());
    } else if constexpr (std::is_same_v<T, std::optional<QDateTime>>) {
        return combine(seed, v ? v->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min());
    } else if constexpr (RecordList<T>) {
        for (const auto &e : v)
            seed = combine(seed, hash(e, 0, (how & exactNested) ? exact : canonical));
        return seed;
    } else {
        return combine(seed, v);
    }
}

template <Record R> size_t hash(const R &r, size_t seed, unsigned how)
{
    forEach<R>([&](const auto &f) { seed = hashValue(r.*f.member, seed, how); });
    return seed;
}

namespace detail {
// Whether T can be brace-initialised from N values: counts an aggregate's members.
struct Any
{
    template <class T> operator T() const;
};
template <class T, size_t... I> constexpr bool takes(std::index_sequence<I...>)
{
    return requires
    {
        T{(void(I), Any{})...};
    };
}
template <class T, size_t N = 0> constexpr size_t memberCount()
{
    if constexpr (!takes<T>(std::make_index_sequence<N + 1>()))
        return N;
    else
        return memberCount<T, N + 1>();
}
template <class R> constexpr bool wellFormed()
{
    for (size_t i = 0; i < count<R>; ++i)
        for (size_t j = 0; j < count<R>; ++j)
            if (keys<R>[i].empty() || (i != j && keys<R>[i] == keys<R>[j]))
                return false;
    // A place for each in a reader's bit set of fields seen.
    return count<R> <= 32;
}
} // namespace detail

// Every member of a record is in its table, each key once.
static_assert(detail::memberCount<CourtCase>() == count<CourtCase> && detail::wellFormed<CourtCase>());
static_assert(detail::memberCount<Hearing>() == count<Hearing> && detail::wellFormed<Hearing>());
static_assert(detail::memberCount<CaseAttachment>() == count<CaseAttachment> &&
              detail::wellFormed<CaseAttachment>());

} // namespace RecordFields
