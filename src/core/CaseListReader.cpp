#include "CaseListReader.h"

#include "Clock.h"
#include "IsoDate.h"
#include "RecordFields.h"
#include "UuidText.h"

#include <QThread>
#include <algorithm>
#include <array>
#include <barrier>
#include <future>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>

namespace od = simdjson::ondemand;

namespace {

static_assert(CaseListReader::padding >= simdjson::SIMDJSON_PADDING);

// A thread reads at least this many cases of a long list that is not laid out as the coder writes it.
constexpr size_t casesPerThread = 1000;
// A list laid out as the coder writes it is read in parts of at least this many bytes, one thread each.
constexpr size_t bytesPerThread = 256 * 1024;

// Texts up to this long are looked up among those read before; longer ones are rarely repeated.
constexpr size_t sharedTextLimit = 160;

// The members that hold texts which recur from case to case (RecordFields::recurring) each remember their
// last text.
struct Last
{
    const std::string *bytes = nullptr;
    const QString *text = nullptr;
};
template <class R> struct LastOf
{
    std::array<Last, RecordFields::count<R>> at;
};

class Reader
{
public:
    // A record as the coder writes it: each field once, of its kind; any other shape gives up.
    template <class R> bool readRecord(od::object o, R &record);

private:
    template <class R, size_t I> bool readField(od::value v, R &record);
    template <class R, size_t... I>
    bool readField(int place, od::value v, R &record, std::index_sequence<I...>)
    {
        bool ok = false;
        (void)((place == int(I) && (ok = readField<R, I>(v, record), true)) || ...);
        return ok;
    }
    // What a field that was not there leaves in the record; false when the record cannot be without it.
    template <class R, size_t I> static bool ifMissing(unsigned seen, R &record);
    // An array of objects, each read into a new element; any other shape gives up.
    template <typename T> bool readList(od::value v, QList<T> &out);

    static bool text(od::value v, QString &out)
    {
        std::string_view s;
        if (v.get_string().get(s))
            return false;
        out = QString::fromUtf8(s.data(), qsizetype(s.size()));
        return true;
    }
    bool sharedText(od::value v, QString &out, Last &last)
    {
        std::string_view s;
        if (v.get_string().get(s))
            return false;
        if (s.size() > sharedTextLimit) {
            out = QString::fromUtf8(s.data(), qsizetype(s.size()));
            return true;
        }
        // The same member of the case before most often has the same text: that is tried before the table.
        if (last.text && *last.bytes == s) {
            out = *last.text;
            return true;
        }
        // Kept as a copy: the view points into the parser's buffer, which the next case overwrites or
        // replaces by a larger one.
        auto it = m_shared.find(s);
        if (it == m_shared.end())
            it = m_shared.emplace(std::string(s), QString::fromUtf8(s.data(), qsizetype(s.size()))).first;
        last = {&it->first, &it->second};
        out = it->second;
        return true;
    }
    static bool flag(od::value v, bool &out) { return !v.get_bool().get(out); }
    static bool date(od::value v, QDateTime &out)
    {
        std::string_view s;
        if (v.get_string().get(s))
            return false;
        std::optional<QDateTime> d = IsoDate::parse(QLatin1StringView(s.data(), qsizetype(s.size())));
        if (!d)
            return false;
        out = std::move(*d);
        return true;
    }
    static bool uuid(od::value v, QUuid &out)
    {
        std::string_view s;
        if (v.get_string().get(s))
            return false;
        const std::optional<QUuid> id = UuidText::parse(QLatin1StringView(s.data(), qsizetype(s.size())));
        if (!id)
            return false;
        out = *id;
        return true;
    }
    // The stamp of a record that has none, as the general decode gives it.
    static QDateTime stampNow() { return IsoDate::floorToSecond(Clock::now()); }

    // Looked up by the view, without a copy.
    struct TextHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    // Entries stay where they are as the table grows.
    std::unordered_map<std::string, QString, TextHash, std::equal_to<>> m_shared;
    std::tuple<LastOf<CourtCase>, LastOf<Hearing>, LastOf<CaseAttachment>> m_last;
};

constexpr unsigned bit(size_t place)
{
    return 1u << place;
}

// The member's place among `names`, or -1; a member met twice counts as unknown. The coder writes them in
// that order: the one after the last found (`next`) is tried first.
template <size_t N>
int member(simdjson::simdjson_result<od::field> &field, const std::array<std::string_view, N> &names,
           unsigned &seen, size_t &next)
{
    od::raw_json_string key;
    if (field.key().get(key))
        return -1;
    // The key's text as written, up to its closing quote (the parser has checked the quotes); no name has a
    // quote or an escape, so an escaped key matches none and the general decode reads it.
    const char *raw = key.raw();
    const auto is = [raw](std::string_view name) {
        for (size_t j = 0; j < name.size(); ++j)
            if (raw[j] != name[j])
                return false;
        return raw[name.size()] == '"';
    };
    for (size_t n = 0; n < N; ++n) {
        const size_t i = (next + n) % N;
        if (is(names[i])) {
            if (seen & bit(i))
                return -1;
            seen |= bit(i);
            next = i + 1;
            return int(i);
        }
    }
    return -1;
}

template <class R> bool Reader::readRecord(od::object o, R &record)
{
    constexpr size_t count = RecordFields::count<R>;
    unsigned seen = 0;
    size_t next = 0;
    for (auto field : o) {
        const int k = member(field, RecordFields::keys<R>, seen, next);
        od::value v;
        if (k < 0 || field.value().get(v) || !readField(k, v, record, std::make_index_sequence<count>()))
            return false;
    }
    return [&]<size_t... I>(std::index_sequence<I...>)
    {
        return (ifMissing<R, I>(seen, record) && ...);
    }
    (std::make_index_sequence<count>());
}

template <class R, size_t I> bool Reader::readField(od::value v, R &record)
{
    constexpr const auto &f = std::get<I>(RecordFields::Table<R>::fields);
    using T = typename std::decay_t<decltype(f)>::Type;
    T &out = record.*f.member;
    if constexpr (std::is_same_v<T, QUuid>)
        return uuid(v, out);
    else if constexpr (std::is_same_v<T, QString> && (f.flags & RecordFields::recurring))
        return sharedText(v, out, std::get<LastOf<R>>(m_last).at[I]);
    else if constexpr (std::is_same_v<T, QString>)
        return text(v, out);
    else if constexpr (std::is_same_v<T, bool>)
        return flag(v, out);
    else if constexpr (std::is_same_v<T, QDateTime>)
        return date(v, out);
    else if constexpr (std::is_same_v<T, std::optional<QString>>)
        return text(v, out.emplace());
    else if constexpr (std::is_same_v<T, std::optional<QDateTime>>)
        return date(v, out.emplace());
    else
        return readList(v, out);
}

template <class R, size_t I> bool Reader::ifMissing(unsigned seen, R &record)
{
    using RecordFields::Missing;
    constexpr const auto &f = std::get<I>(RecordFields::Table<R>::fields);
    if (seen & bit(I))
        return true;
    if constexpr (f.missing == Missing::fails)
        return false;
    else if constexpr (f.missing == Missing::freshId)
        record.*f.member = QUuid::createUuid();
    else if constexpr (f.missing == Missing::now)
        record.*f.member = stampNow();
    else if constexpr (f.missing == Missing::orElse)
        record.*f.member = record.*f.orElse;
    return true;
}

template <typename T> bool Reader::readList(od::value v, QList<T> &out)
{
    od::array list;
    size_t count = 0;
    // Counted first (a walk over the parser's index), so that the list is made once, at its size.
    if (v.get_array().get(list) || list.count_elements().get(count))
        return false;
    out.reserve(qsizetype(count));
    for (auto item : list) {
        od::object o;
        if (item.get_object().get(o) || !readRecord(o, out.emplaceBack()))
            return false;
    }
    return true;
}

bool blank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The threads one list may take: the machine's cores (or those this process may use) but one, left to the
// rest of the process (at start-up, the window being made).
size_t mostThreads()
{
    return size_t(std::max(1, QThread::idealThreadCount() - 1));
}

// Reads the cases whose texts are `items` into `out`, one whole object each; false on the first that is not
// a case as the coder writes it. `end` is where the bytes' room ends, up to which the parser may read.
bool readItems(const std::string_view *items, size_t count, CourtCase *out, const char *end)
{
    od::parser parser;
    Reader reader;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view raw = items[i];
        od::document doc;
        od::object o;
        if (parser.iterate(simdjson::padded_string_view(raw.data(), raw.size(), size_t(end - raw.data())))
                .get(doc) ||
            doc.get_object().get(o) || !reader.readRecord(o, out[i]))
            return false;
        // One whole object and nothing after it.
        const char *rest = nullptr;
        if (doc.current_location().get(rest) != simdjson::OUT_OF_BOUNDS)
            return false;
    }
    return true;
}

// The text between the brackets of a list that is all the bytes hold, or nothing.
std::optional<std::string_view> listBody(std::string_view all)
{
    size_t first = 0, last = all.size();
    while (first < last && blank(all[first]))
        ++first;
    while (last > first && blank(all[last - 1]))
        --last;
    if (last - first < 2 || all[first] != '[' || all[last - 1] != ']')
        return std::nullopt;
    return all.substr(first + 1, last - first - 2);
}

// Each case of a list as the case coder lays it out opens with "{" alone on a line indented by two spaces,
// which no text (a string holds no raw line break) and no deeper object (more indented) has: where the next
// such line starts (its line break), or npos. The braces are searched for, far rarer than line breaks.
size_t nextOpening(std::string_view list, size_t from)
{
    for (size_t brace = list.find('{', from + 3); brace != std::string_view::npos;
         brace = list.find('{', brace + 1))
        if (brace + 1 < list.size() && list[brace + 1] == '\n' && list[brace - 1] == ' ' &&
            list[brace - 2] == ' ' && list[brace - 3] == '\n')
            return brace - 3;
    return std::string_view::npos;
}

// One thread's share of a list laid out as the coder writes it.
struct Part
{
    std::vector<std::string_view> items;
    bool laidOut = true;
    bool read = false;
};

// The texts of the cases of `list` whose opening starts in [from, to), found by a plain search, without the
// parser's pass over the whole file. Only what lies between the cases is checked here; each case is checked
// when it is read, as one whole object. `laidOut` is cleared when the bytes are laid out otherwise.
void findCases(std::string_view list, size_t from, size_t to, Part &part)
{
    for (size_t at = nextOpening(list, from); at < to;) {
        const size_t start = at + 3; // the "{"
        const size_t following = nextOpening(list, at + 1);
        size_t end = following == std::string_view::npos ? list.size() : following;
        while (end > start && blank(list[end - 1]))
            --end;
        if (following != std::string_view::npos) {
            if (end == start || list[end - 1] != ',') {
                part.laidOut = false;
                return;
            }
            --end;
            while (end > start && blank(list[end - 1]))
                --end;
        }
        if (end - start < 2 || list[end - 1] != '}') {
            part.laidOut = false;
            return;
        }
        part.items.push_back(list.substr(start, end - start));
        at = following;
    }
}

// A list laid out as the coder writes it, searched and read in parts of its bytes, one thread each; nothing
// when it is laid out otherwise or a case is not as the coder writes it (`laidOut` tells which).
std::optional<QList<CourtCase>> readLaidOut(std::string_view list, const char *end, bool &laidOut)
{
    const size_t threads = std::clamp<size_t>(list.size() / bytesPerThread, 1, mostThreads());
    std::vector<Part> parts(threads);
    QList<CourtCase> cases;
    CourtCase *out = nullptr;
    // Once every part is searched: the cases are counted, and their places made, before any is read.
    const auto searched = [&]() noexcept {
        size_t count = 0;
        const std::string_view *first = nullptr;
        laidOut = true;
        for (const Part &p : parts) {
            laidOut = laidOut && p.laidOut;
            if (!first && !p.items.empty())
                first = &p.items.front();
            count += p.items.size();
        }
        // Nothing but blanks before the first case.
        laidOut =
            laidOut && first && std::all_of(list.data(), first->data() - 3, [](char c) { return blank(c); });
        if (laidOut) {
            cases.resize(qsizetype(count));
            out = cases.data();
        }
    };
    std::barrier sync(ptrdiff_t(threads), searched);
    // The calling thread's parts are its own and those of threads that could not be started.
    const auto work = [&](const std::vector<size_t> &mine) {
        for (const size_t t : mine)
            findCases(list, list.size() * t / threads, list.size() * (t + 1) / threads, parts[t]);
        for (size_t n = 1; n < mine.size(); ++n)
            sync.arrive_and_drop();
        sync.arrive_and_wait();
        if (!laidOut)
            return;
        for (const size_t t : mine) {
            size_t before = 0;
            for (size_t u = 0; u < t; ++u)
                before += parts[u].items.size();
            parts[t].read = readItems(parts[t].items.data(), parts[t].items.size(), out + before, end);
        }
    };
    std::vector<std::thread> others;
    others.reserve(threads - 1);
    try {
        for (size_t t = 1; t < threads; ++t)
            others.emplace_back(work, std::vector<size_t>{t});
    } catch (const std::system_error &) {
    }
    std::vector<size_t> mine{0};
    for (size_t t = others.size() + 1; t < threads; ++t)
        mine.push_back(t);
    work(mine);
    for (std::thread &t : others)
        t.join();
    if (!laidOut || !std::all_of(parts.begin(), parts.end(), [](const Part &p) { return p.read; }))
        return std::nullopt;
    return cases;
}

// Any other list: first where each case's text lies, from the outline of the file, then the cases, by
// several threads for a long list.
std::optional<QList<CourtCase>> readOutlined(const char *bytes, size_t size, size_t capacity)
{
    std::vector<std::string_view> items;
    od::parser parser;
    od::document doc;
    od::array list;
    if (parser.iterate(simdjson::padded_string_view(bytes, size, capacity)).get(doc) ||
        doc.get_array().get(list))
        return std::nullopt;
    for (auto item : list) {
        od::object o;
        std::string_view raw;
        if (item.get_object().get(o) || o.raw_json().get(raw))
            return std::nullopt;
        items.push_back(raw);
    }
    // Nothing may follow the list.
    const char *rest = nullptr;
    if (doc.current_location().get(rest) != simdjson::OUT_OF_BOUNDS)
        return std::nullopt;

    QList<CourtCase> cases(qsizetype(items.size()));
    CourtCase *out = cases.data();
    const char *end = bytes + capacity;
    const size_t threads = std::clamp<size_t>(items.size() / casesPerThread, 1, mostThreads());
    const size_t step = (items.size() + threads - 1) / threads;
    const auto readRange = [&](size_t t) {
        const size_t from = std::min(items.size(), t * step), to = std::min(items.size(), (t + 1) * step);
        return readItems(items.data() + from, to - from, out + from, end);
    };
    std::vector<std::future<bool>> others;
    bool ok = true;
    for (size_t t = 1; t < threads; ++t) {
        try {
            others.push_back(std::async(std::launch::async, readRange, t));
        } catch (const std::system_error &) {
            ok = readRange(t) && ok; // no thread to be had: read here
        }
    }
    ok = readRange(0) && ok;
    for (std::future<bool> &f : others)
        ok = f.get() && ok;
    if (!ok)
        return std::nullopt;
    return cases;
}

} // namespace

std::optional<QList<CourtCase>> CaseListReader::read(const QByteArray &json)
{
    // Bytes that are not the array's own, such as a literal's, have no capacity at all.
    return read(json.constData(), size_t(json.size()), size_t(std::max(json.capacity(), json.size())));
}

std::optional<QList<CourtCase>> CaseListReader::read(const char *bytes, size_t size, size_t capacity)
{
    // The parser reads a little past the end: bytes with room after them are read in place.
    simdjson::padded_string copy;
    if (capacity < size + padding) {
        copy = simdjson::padded_string(bytes, size);
        bytes = copy.data();
        capacity = copy.size() + simdjson::SIMDJSON_PADDING;
    }
    bool laidOut = false;
    if (const std::optional<std::string_view> list = listBody(std::string_view(bytes, size))) {
        std::optional<QList<CourtCase>> cases = readLaidOut(*list, bytes + capacity, laidOut);
        if (laidOut)
            return cases;
    }
    return readOutlined(bytes, size, capacity);
}
