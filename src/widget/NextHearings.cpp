#include "NextHearings.h"

#include "CaseFiles.h"
#include "Clock.h"
#include "IsoDate.h"
#include "MappedFile.h"
#include "PlainFileName.h"
#include "RecordCoder.h"

#include <QFile>
#include <QMutexLocker>
#include <algorithm>
#include <simdjson.h>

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
    std::string_view caseText;
    qsizetype hearingIndex;
};

// The earliest hearings found so far, at most `limit`, by date; among equal dates the one found first
// comes first, as a stable sort of everything found would have them.
class Earliest
{
public:
    explicit Earliest(size_t limit) : m_limit(limit) { m_kept.reserve(limit + 1); }

    // Whether a hearing on `date` found now would be kept.
    bool wants(std::string_view date) const { return m_kept.size() < m_limit || date < m_kept.back().date; }

    void offer(const Candidate &c)
    {
        if (!wants(c.date))
            return;
        const auto at = std::upper_bound(m_kept.begin(), m_kept.end(), c.date,
                                         [](std::string_view d, const Candidate &k) { return d < k.date; });
        m_kept.insert(at, c);
        if (m_kept.size() > m_limit)
            m_kept.pop_back();
    }

    const std::vector<Candidate> &kept() const { return m_kept; }

private:
    size_t m_limit;
    std::vector<Candidate> m_kept;
};

// The hearings of one case that may be shown (stored date, position) into `own`; false when the case cannot
// be read.
bool scanCase(ondemand::object caseObject, std::string_view from, const Earliest &earliest, Candidate base,
              std::vector<Candidate> &own, bool &archived)
{
    bool bad = false;
    archived = false;
    own.clear();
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
                if (!postponed && date >= from && earliest.wants(date)) {
                    base.date = date;
                    base.hearingIndex = index;
                    own.push_back(base);
                }
                ++index;
            }
        }
        if (bad)
            return false;
    }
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
    // Held until the cases shown are decoded: their texts are read from these bytes.
    const MappedFile bytes(path, simdjson::SIMDJSON_PADDING);
    if (!bytes.ok())
        return {};

    const QByteArray fromText = IsoDate::format(dayStart);
    const std::string_view from(fromText.constData(), size_t(fromText.size()));
    auto &parser = *static_cast<ondemand::parser *>(parserAddress);
    ondemand::document doc;
    ondemand::array cases;
    if (parser.iterate(bytes.data(), bytes.size(), bytes.capacity()).get(doc) || doc.get_array().get(cases))
        return {};

    // One pass over the file keeps where the earliest hearings that may be shown are; only their cases are
    // decoded in full.
    Earliest earliest{size_t(limit)};
    std::vector<Candidate> own;
    size_t index = 0;
    for (auto item : cases) {
        // The case's text runs from here to its closing brace, the last thing before where the scan ends.
        const char *start = nullptr;
        const char *end = nullptr;
        ondemand::object caseObject;
        Candidate base{{}, index++, {}, 0};
        bool archived = false;
        if (doc.current_location().get(start) || item.get_object().get(caseObject) ||
            !scanCase(caseObject, from, earliest, base, own, archived) || doc.current_location().get(end))
            return {};
        while (end > start && end[-1] != '}')
            --end;
        for (Candidate &c : own)
            c.caseText = std::string_view(start, size_t(end - start));
        if (!archived)
            for (const Candidate &c : own)
                earliest.offer(c);
    }

    QList<UpcomingHearing> out;
    out.reserve(qsizetype(earliest.kept().size()));
    QHash<size_t, CourtCase> decoded;
    for (const Candidate &c : earliest.kept()) {
        auto it = decoded.find(c.caseIndex);
        if (it == decoded.end()) {
            std::optional<CourtCase> one = RecordCoder::decodeCase(
                QByteArray::fromRawData(c.caseText.data(), qsizetype(c.caseText.size())));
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
    const QStringList files = CaseFiles::allFiles();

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
