#include "CaseListReader.h"

#include "Clock.h"
#include "IsoDate.h"
#include "UuidText.h"

#include <QThread>
#include <algorithm>
#include <future>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <unordered_map>

namespace od = simdjson::ondemand;

namespace {

// A thread reads at least this many cases of a long list.
constexpr size_t casesPerThread = 1000;
// At most this many threads read one list.
constexpr int readingThreads = 4;

// Texts up to this long are looked up among those read before; longer ones are rarely repeated.
constexpr size_t sharedTextLimit = 160;

class Reader
{
public:
    bool readCase(od::object o, CourtCase &c);

private:
    bool readHearing(od::object o, Hearing &h);
    bool readAttachment(od::object o, CaseAttachment &a);
    // An array of objects, each read by `one`; any other shape gives up.
    template <typename T> bool readList(od::value v, QList<T> &out, bool (Reader::*one)(od::object, T &));

    static bool text(od::value v, QString &out)
    {
        std::string_view s;
        if (v.get_string().get(s))
            return false;
        out = QString::fromUtf8(s.data(), qsizetype(s.size()));
        return true;
    }
    bool sharedText(od::value v, QString &out)
    {
        std::string_view s;
        if (v.get_string().get(s))
            return false;
        if (s.size() > sharedTextLimit) {
            out = QString::fromUtf8(s.data(), qsizetype(s.size()));
            return true;
        }
        // Kept as a copy: the view points into the parser's buffer, which the next case overwrites or
        // replaces by a larger one.
        auto it = m_shared.find(s);
        if (it == m_shared.end())
            it = m_shared.emplace(std::string(s), QString::fromUtf8(s.data(), qsizetype(s.size()))).first;
        out = it->second;
        return true;
    }
    static bool flag(od::value v, bool &out) { return !v.get_bool().get(out); }
    static bool date(od::value v, QDateTime &out)
    {
        std::string_view s;
        if (v.get_string().get(s))
            return false;
        const std::optional<QDateTime> d = IsoDate::parse(QString::fromLatin1(s.data(), qsizetype(s.size())));
        if (!d)
            return false;
        out = *d;
        return true;
    }
    static bool uuid(od::value v, QUuid &out)
    {
        std::string_view s;
        if (v.get_string().get(s))
            return false;
        const std::optional<QUuid> id = UuidText::parse(QString::fromLatin1(s.data(), qsizetype(s.size())));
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
    std::unordered_map<std::string, QString, TextHash, std::equal_to<>> m_shared;
};

// The member's place in `names`, or -1; a member met twice counts as unknown.
template <size_t N>
int member(simdjson::simdjson_result<od::field> &field, const char *const (&names)[N], unsigned &seen)
{
    od::raw_json_string key;
    if (field.key().get(key))
        return -1;
    for (size_t i = 0; i < N; ++i)
        if (key == names[i]) {
            if (seen & (1u << i))
                return -1;
            seen |= 1u << i;
            return int(i);
        }
    return -1;
}

bool Reader::readCase(od::object o, CourtCase &c)
{
    static const char *const names[] = {"id",          "number",    "court",   "title",  "judge",
                                        "plaintiff",   "defendant", "others",  "notes",  "hearings",
                                        "attachments", "archived",  "created", "updated"};
    unsigned seen = 0;
    for (auto field : o) {
        const int k = member(field, names, seen);
        od::value v;
        if (k < 0 || field.value().get(v))
            return false;
        bool ok = false;
        switch (k) {
        case 0:
            ok = uuid(v, c.id);
            break;
        case 1:
            ok = text(v, c.number);
            break;
        case 2:
            ok = sharedText(v, c.court);
            break;
        case 3:
            ok = text(v, c.title);
            break;
        case 4:
            ok = sharedText(v, c.judge);
            break;
        case 5:
            ok = sharedText(v, c.plaintiff);
            break;
        case 6:
            ok = sharedText(v, c.defendant);
            break;
        case 7:
            ok = sharedText(v, c.others);
            break;
        case 8:
            ok = text(v, c.notes);
            break;
        case 9:
            ok = readList(v, c.hearings, &Reader::readHearing);
            break;
        case 10:
            ok = readList(v, c.attachments, &Reader::readAttachment);
            break;
        case 11:
            ok = flag(v, c.archived);
            break;
        case 12:
            ok = date(v, c.created);
            break;
        case 13:
            ok = date(v, c.updated);
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    if (!(seen & 1u))
        return false;
    if (!(seen & (1u << 12)))
        c.created = stampNow();
    if (!(seen & (1u << 13)))
        c.updated = c.created;
    return true;
}

template <typename T> bool Reader::readList(od::value v, QList<T> &out, bool (Reader::*one)(od::object, T &))
{
    od::array list;
    if (v.get_array().get(list))
        return false;
    for (auto item : list) {
        od::object o;
        if (item.get_object().get(o))
            return false;
        T value;
        if (!(this->*one)(o, value))
            return false;
        out.append(std::move(value));
    }
    return true;
}

bool Reader::readHearing(od::object o, Hearing &h)
{
    static const char *const names[] = {"id", "date", "hasTime", "room", "kind", "postponed", "note"};
    unsigned seen = 0;
    for (auto field : o) {
        const int k = member(field, names, seen);
        od::value v;
        if (k < 0 || field.value().get(v))
            return false;
        bool ok = false;
        switch (k) {
        case 0:
            ok = uuid(v, h.id);
            break;
        case 1:
            ok = date(v, h.date);
            break;
        case 2:
            ok = flag(v, h.hasTime);
            break;
        case 3:
            ok = sharedText(v, h.room);
            break;
        case 4:
            ok = sharedText(v, h.kind);
            break;
        case 5:
            ok = flag(v, h.postponed);
            break;
        case 6:
            ok = sharedText(v, h.note);
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    if (!(seen & (1u << 1)))
        return false;
    if (!(seen & 1u))
        h.id = QUuid::createUuid();
    return true;
}

bool Reader::readAttachment(od::object o, CaseAttachment &a)
{
    static const char *const names[] = {"id", "name", "file", "link", "actType", "actDate", "added"};
    unsigned seen = 0;
    for (auto field : o) {
        const int k = member(field, names, seen);
        od::value v;
        if (k < 0 || field.value().get(v))
            return false;
        bool ok = false;
        QString s;
        QDateTime d;
        switch (k) {
        case 0:
            ok = uuid(v, a.id);
            break;
        case 1:
            ok = sharedText(v, a.name);
            break;
        case 2:
            if ((ok = text(v, s)))
                a.file = s;
            break;
        case 3:
            if ((ok = text(v, s)))
                a.link = s;
            break;
        case 4:
            ok = sharedText(v, a.actType);
            break;
        case 5:
            if ((ok = date(v, d)))
                a.actDate = d;
            break;
        case 6:
            ok = date(v, a.added);
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    if (!(seen & 1u))
        a.id = QUuid::createUuid();
    if (!(seen & (1u << 6)))
        a.added = stampNow();
    return true;
}

bool blank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Where the cases lie when the list is laid out as the case coder writes it: each case opens with "{" alone
// on a line indented by two spaces, which no text (a string holds no raw line break) and no deeper object
// (more indented) has. Found by a plain search, without the parser's pass over the whole file. Only what lies
// between the cases is checked here; each case is checked when it is read, as one whole object. Nothing when
// the bytes are laid out otherwise.
std::vector<std::string_view> laidOutCases(std::string_view all)
{
    constexpr std::string_view opening = "\n  {\n";
    size_t first = 0, last = all.size();
    while (first < last && blank(all[first]))
        ++first;
    while (last > first && blank(all[last - 1]))
        --last;
    if (last - first < 2 || all[first] != '[' || all[last - 1] != ']')
        return {};
    const std::string_view list = all.substr(first + 1, last - first - 2);
    std::vector<size_t> starts;
    for (size_t at = list.find(opening); at != std::string_view::npos; at = list.find(opening, at + 1))
        starts.push_back(at + 3); // the "{"
    if (starts.empty())
        return {};
    for (size_t i = 0; i + 3 < starts.front(); ++i)
        if (!blank(list[i]))
            return {};
    std::vector<std::string_view> items;
    items.reserve(starts.size());
    for (size_t i = 0; i < starts.size(); ++i) {
        size_t end = i + 1 < starts.size() ? starts[i + 1] - 3 : list.size();
        while (end > starts[i] && blank(list[end - 1]))
            --end;
        if (i + 1 < starts.size()) {
            if (end == starts[i] || list[end - 1] != ',')
                return {};
            --end;
            while (end > starts[i] && blank(list[end - 1]))
                --end;
        }
        if (end - starts[i] < 2 || list[end - 1] != '}')
            return {};
        items.push_back(list.substr(starts[i], end - starts[i]));
    }
    return items;
}

} // namespace

std::optional<QList<CourtCase>> CaseListReader::read(const QByteArray &json)
{
    // The parser reads a little past the end: bytes with room after them are read in place. (Bytes that are
    // not the array's own, such as a literal's, have no capacity at all.)
    simdjson::padded_string copy;
    const char *bytes = json.constData();
    size_t capacity = size_t(std::max(json.capacity(), json.size()));
    if (capacity < size_t(json.size()) + simdjson::SIMDJSON_PADDING) {
        copy = simdjson::padded_string(json.constData(), size_t(json.size()));
        bytes = copy.data();
        capacity = copy.size() + simdjson::SIMDJSON_PADDING;
    }
    // First where each case's text lies, from the layout or else from the outline of the file; then the
    // cases, by several threads for a long list.
    std::vector<std::string_view> items = laidOutCases(std::string_view(bytes, size_t(json.size())));
    if (items.empty()) {
        od::parser parser;
        od::document doc;
        od::array list;
        if (parser.iterate(simdjson::padded_string_view(bytes, size_t(json.size()), capacity)).get(doc) ||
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
    }

    QList<CourtCase> cases(qsizetype(items.size()));
    CourtCase *out = cases.data();
    const char *end = bytes + capacity;
    const auto readRange = [&items, out, end](size_t from, size_t to) {
        od::parser parser;
        Reader reader;
        for (size_t i = from; i < to; ++i) {
            const std::string_view raw = items[i];
            od::document doc;
            od::object o;
            if (parser.iterate(simdjson::padded_string_view(raw.data(), raw.size(), size_t(end - raw.data())))
                    .get(doc) ||
                doc.get_object().get(o) || !reader.readCase(o, out[i]))
                return false;
            // One whole object and nothing after it.
            const char *rest = nullptr;
            if (doc.current_location().get(rest) != simdjson::OUT_OF_BOUNDS)
                return false;
        }
        return true;
    };
    const size_t threads = std::clamp<size_t>(
        items.size() / casesPerThread, 1, size_t(std::clamp(QThread::idealThreadCount(), 1, readingThreads)));
    const size_t step = (items.size() + threads - 1) / threads;
    std::vector<std::future<bool>> others;
    for (size_t t = 1; t < threads; ++t)
        others.push_back(std::async(std::launch::async, readRange, std::min(items.size(), t * step),
                                    std::min(items.size(), (t + 1) * step)));
    bool ok = readRange(0, std::min(items.size(), step));
    for (std::future<bool> &f : others)
        ok = f.get() && ok;
    if (!ok)
        return std::nullopt;
    return cases;
}
