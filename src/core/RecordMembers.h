#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The members of a case record and of its hearings and attachments, each in the order the record coder writes
// them (a test holds the coder to it): the fast reader tries the next member first and names each by its
// place, so `caseMembers["court"]` is the place of "court", and a name that is not in the list does not
// compile.
template <size_t N> struct RecordMembers
{
    std::array<std::string_view, N> names;

    static constexpr size_t count = N;

    consteval int operator[](std::string_view name) const
    {
        for (size_t i = 0; i < N; ++i)
            if (names[i] == name)
                return int(i);
        throw "no such member";
    }

    // Every place named, each name once, and a place for each in a reader's bit set of members seen.
    consteval bool wellFormed() const
    {
        for (size_t i = 0; i < N; ++i)
            for (size_t j = 0; j < N; ++j)
                if (names[i].empty() || (i != j && names[i] == names[j]))
                    return false;
        return N <= 32;
    }
};

inline constexpr RecordMembers<14> caseMembers{{"id", "number", "court", "title", "judge", "plaintiff",
                                                "defendant", "others", "notes", "hearings", "attachments",
                                                "archived", "created", "updated"}};
inline constexpr RecordMembers<7> hearingMembers{
    {"id", "date", "hasTime", "room", "kind", "postponed", "note"}};
inline constexpr RecordMembers<7> attachmentMembers{
    {"id", "name", "file", "link", "actType", "actDate", "added"}};

static_assert(caseMembers.wellFormed() && hearingMembers.wellFormed() && attachmentMembers.wellFormed());
