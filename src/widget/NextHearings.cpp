#include "NextHearings.h"

#include "CaseStore.h"
#include "Clock.h"
#include "IsoDate.h"
#include "PlainFileName.h"
#include "RecordCoder.h"

#include <QFile>
#include <QMutexLocker>
#include <algorithm>
#include <simdjson.h>
#include <sys/mman.h>

#include <unistd.h>

namespace ondemand = simdjson::ondemand;

namespace {

// The one form files keep dates in ("2025-03-30T07:05:00Z"): fixed width, so text order is time order and
// no date needs parsing to be compared.
bool isStoredDate(std::string_view s)
{
    static constexpr std::string_view shape = "0000-00-00T00:00:00Z";
    if (s.size() != shape.size())
        return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (shape[i] == '0' ? (s[i] < '0' || s[i] > '9') : s[i] != shape[i])
            return false;
    return true;
}

// A member that is true or false; null counts as missing. Anything else spoils the file, as it does for the
// case coder.
bool readFlag(ondemand::value v, bool fallback, bool &bad)
{
    ondemand::json_type type;
    if (v.type().get(type)) {
        bad = true;
        return fallback;
    }
    if (type == ondemand::json_type::null)
        return fallback;
    bool flag = fallback;
    if (type != ondemand::json_type::boolean || v.get_bool().get(flag))
        bad = true;
    return flag;
}

// A file's bytes with the zeroed room after them that the parser reads past the end. The pages are made in
// one call, not one fault at a time, and go back to the system at once.
class FileBytes
{
public:
    explicit FileBytes(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const qint64 size = file.size();
        const size_t capacity = size_t(size) + simdjson::SIMDJSON_PADDING;
        void *pages = mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (pages == MAP_FAILED)
            return;
        m_data = static_cast<char *>(pages);
        m_capacity = capacity;
        if (file.read(m_data, size) == size && file.atEnd())
            m_size = size_t(size);
        else
            m_size = std::string_view::npos; // changed while being read: taken as unreadable
    }
    ~FileBytes()
    {
        if (m_data)
            munmap(m_data, m_capacity);
    }
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    bool ok() const { return m_data && m_size != std::string_view::npos; }
    const char *data() const { return m_data; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }

private:
    char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// Kept between reads of the shared reader: a parser's buffers are large, and making them anew each time
// costs more than the parse.
ondemand::parser &keptParser()
{
    static ondemand::parser parser;
    return parser;
}

struct Candidate
{
    std::string_view date;
    size_t caseIndex;
    qsizetype hearingIndex;
};

// The hearings of one case that may be shown: stored date, position; false when the case cannot be read.
bool scanCase(ondemand::object caseObject, std::string_view from, size_t caseIndex,
              std::vector<Candidate> &found)
{
    bool bad = false;
    bool archived = false;
    std::vector<Candidate> own;
    for (auto field : caseObject) {
        // Keys as written: ours are never escaped, and comparing them in place saves copying every one.
        ondemand::raw_json_string key;
        if (field.key().get(key))
            return false;
        ondemand::value value;
        if (field.value().get(value))
            return false;
        if (key == "archived") {
            archived = readFlag(value, false, bad);
        } else if (key == "hearings") {
            ondemand::json_type type;
            if (value.type().get(type))
                return false;
            if (type == ondemand::json_type::null)
                continue;
            ondemand::array hearings;
            if (value.get_array().get(hearings))
                return false;
            qsizetype index = 0;
            for (auto item : hearings) {
                ondemand::object hearing;
                if (item.get_object().get(hearing))
                    return false;
                bool postponed = false;
                bool dated = false;
                std::string_view date;
                for (auto member : hearing) {
                    ondemand::raw_json_string name;
                    ondemand::value v;
                    if (member.key().get(name) || member.value().get(v))
                        return false;
                    if (name == "postponed") {
                        postponed = readFlag(v, false, bad);
                    } else if (name == "date") {
                        if (v.get_string().get(date) || !isStoredDate(date))
                            return false;
                        dated = true;
                    }
                }
                if (!dated || bad) // a hearing without a date spoils the file, as it does for the coder
                    return false;
                if (!postponed && date >= from)
                    own.push_back({date, caseIndex, index});
                ++index;
            }
        }
        if (bad)
            return false;
    }
    if (!archived)
        found.insert(found.end(), own.begin(), own.end());
    return true;
}

} // namespace

NextHearings &NextHearings::shared()
{
    static NextHearings instance;
    return instance;
}

int NextHearings::reads()
{
    NextHearings &self = shared();
    QMutexLocker lock(&self.m_lock);
    return self.m_reads;
}

QList<UpcomingHearing> NextHearings::ofFile(const QString &path, const QDateTime &dayStart, qsizetype limit)
{
    ondemand::parser parser;
    return read(path, dayStart, limit, &parser);
}

QList<UpcomingHearing> NextHearings::read(const QString &path, const QDateTime &dayStart, qsizetype limit,
                                          void *parserAddress)
{
    if (limit <= 0)
        return {};
    const FileBytes bytes(path);
    if (!bytes.ok())
        return {};

    const QByteArray fromText = IsoDate::format(dayStart);
    const std::string_view from(fromText.constData(), size_t(fromText.size()));
    auto &parser = *static_cast<ondemand::parser *>(parserAddress);
    ondemand::document doc;
    ondemand::array cases;
    if (parser.iterate(bytes.data(), bytes.size(), bytes.capacity()).get(doc) || doc.get_array().get(cases))
        return {};

    // One pass over the file collects where every hearing that may be shown is; only the cases of the
    // first `limit` of them are decoded.
    std::vector<std::string_view> raw;
    std::vector<Candidate> found;
    for (auto item : cases) {
        ondemand::object caseObject;
        std::string_view text;
        if (item.get_object().get(caseObject) || caseObject.raw_json().get(text) ||
            caseObject.reset().error())
            return {};
        if (!scanCase(caseObject, from, raw.size(), found))
            return {};
        raw.push_back(text);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate &a, const Candidate &b) { return a.date < b.date; });
    if (found.size() > size_t(limit))
        found.resize(size_t(limit));

    QList<UpcomingHearing> out;
    out.reserve(qsizetype(found.size()));
    QHash<size_t, CourtCase> decoded;
    for (const Candidate &c : found) {
        auto it = decoded.find(c.caseIndex);
        if (it == decoded.end()) {
            const std::string_view text = raw[c.caseIndex];
            std::optional<CourtCase> one =
                RecordCoder::decodeCase(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
            if (!one || c.hearingIndex >= one->hearings.size())
                return {};
            it = decoded.insert(c.caseIndex, std::move(*one));
        }
        out.append(UpcomingHearing{*it, it->hearings.at(c.hearingIndex)});
    }
    return out;
}

QList<UpcomingHearing> NextHearings::all(qsizetype limit)
{
    NextHearings &self = shared();
    const QDateTime dayStart = Clock::startOfToday();
    const QStringList files = CaseStore::allFiles();

    QList<UpcomingHearing> all;
    {
        QMutexLocker lock(&self.m_lock);
        QHash<QString, Kept> kept;
        for (const QString &file : files) {
            if (!PlainFileName::isPlain(file) || kept.contains(file))
                continue;
            const QString path = FileStore::pathInRoot(file);
            const std::optional<FileStore::Stamp> stamp = FileStore::stamp(path);
            if (!stamp)
                continue;
            const auto it = self.m_files.constFind(file);
            if (it != self.m_files.cend() && it->stamp == *stamp && it->dayStart == dayStart &&
                it->limit == limit) {
                kept.insert(file, *it);
            } else {
                ++self.m_reads;
                kept.insert(file, Kept{*stamp, dayStart, limit, read(path, dayStart, limit, &keptParser())});
            }
            all += kept.value(file).next;
        }
        // Files no longer named are forgotten.
        self.m_files = std::move(kept);
    }

    return UpcomingHearing::nearest(std::move(all), limit);
}
