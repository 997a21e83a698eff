#include "CaseStore.h"

#include "ActFiles.h"
#include "AppPaths.h"
#include "Clock.h"
#include "CsvWriter.h"
#include "FileStore.h"
#include "IsoDate.h"
#include "KeptFiles.h"
#include "L10n.h"
#include "PlainFileName.h"
#include "RecordCoder.h"
#include "Settings.h"
#include "TaskStore.h"
#include "UnsavedChanges.h"
#include "WidgetReload.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
CaseStore::Provider g_localProvider;
CaseStore::Replacer g_localReplacer;

// Every toast lands on the default task store, which lives on the main thread.
void tell(const QString &message)
{
    if (FileStore::onMainThread())
        TaskStore::shared().show(message);
}
} // namespace

CaseStore::CaseStore(const QString &file, QObject *parent) : QObject(parent), m_file(file)
{
    m_loading = true;
    const FileStore::ReadResult read = FileStore::read(filePath());
    if (read.state == FileStore::ReadState::ok) {
        if (auto cases = RecordCoder::decodeCases(read.data))
            assign(std::move(*cases));
        else
            m_keepAside = !KeptFiles::setAsideNow(filePath());
    } else if (read.state == FileStore::ReadState::unreadable) {
        m_keepAside = !KeptFiles::setAsideNow(filePath());
    }
    m_loading = false;
}

QString CaseStore::filePath() const
{
    return FileStore::pathInRoot(m_file);
}

void CaseStore::assign(QList<CourtCase> cases)
{
    m_cases = std::move(cases);
    Q_EMIT casesChanged();
}

void CaseStore::setCases(QList<CourtCase> cases)
{
    QList<CourtCase> before = m_cases;
    assign(std::move(cases));
    if (m_loading)
        return;
    save();
    if (m_onChange)
        m_onChange(before, m_cases);
}

bool CaseStore::save()
{
    QString reason;
    const bool ok =
        FileStore::clearForWrite(filePath(), m_keepAside, tell, &reason) &&
        FileStore::writeAtomically(
            filePath(), [this](QIODevice &out) { return m_encoder.write(m_cases, out); }, &reason);
    m_saveError = ok ? QString() : reason;
    if (FileStore::onMainThread()) {
        if (ok)
            UnsavedChanges::shared().saved(this);
        else
            UnsavedChanges::shared().failed(this, m_file, reason, [this] { return save(); });
    }
    WidgetReload::request();
    return ok;
}

void CaseStore::replaceQuietly(QList<CourtCase> cases)
{
    m_loading = true;
    assign(std::move(cases));
    m_loading = false;
    save();
}

void CaseStore::upsert(CourtCase c)
{
    // Whole seconds, as the file keeps them: the list in memory then equals what is read back.
    c.updated = IsoDate::floorToSecond(Clock::now());
    QList<CourtCase> list = m_cases;
    const auto it = std::find_if(list.begin(), list.end(), [&](const CourtCase &x) { return x.id == c.id; });
    if (it != list.end())
        *it = std::move(c);
    else
        list.append(std::move(c));
    setCases(std::move(list));
}

void CaseStore::remove(const QUuid &id)
{
    const auto first =
        std::find_if(m_cases.cbegin(), m_cases.cend(), [&](const CourtCase &c) { return c.id == id; });
    const QStringList acts = first != m_cases.cend() ? ActFiles::namedBy({*first}) : QStringList();
    QList<CourtCase> list = m_cases;
    list.removeIf([&](const CourtCase &c) { return c.id == id; });
    setCases(std::move(list));
    // Once the list without the case is saved: an act another case (of any profile) still names stays.
    ActFiles::trashUnnamed(acts, m_cases);
}

void CaseStore::toggleArchive(const QUuid &id)
{
    QList<CourtCase> list = m_cases;
    const auto it = std::find_if(list.begin(), list.end(), [&](const CourtCase &c) { return c.id == id; });
    if (it == list.end())
        return;
    it->archived = !it->archived;
    it->updated = IsoDate::floorToSecond(Clock::now());
    setCases(std::move(list));
}

QList<UpcomingHearing> CaseStore::upcoming(qsizetype limit) const
{
    return upcomingOf(m_cases, limit);
}

QList<UpcomingHearing> CaseStore::upcomingOf(const QList<CourtCase> &cases, qsizetype limit)
{
    struct Pair
    {
        const CourtCase *c;
        const Hearing *h;
    };
    const QDateTime dayStart = Clock::startOfToday();
    std::vector<Pair> pairs;
    for (const CourtCase &c : cases) {
        if (c.archived)
            continue;
        for (const Hearing &h : c.hearings)
            if (!h.postponed && !(h.date < dayStart))
                pairs.push_back({&c, &h});
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair &a, const Pair &b) { return a.h->date < b.h->date; });
    const qsizetype n = std::clamp<qsizetype>(limit, 0, qsizetype(pairs.size()));
    QList<UpcomingHearing> out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append(UpcomingHearing{*pairs[size_t(i)].c, *pairs[size_t(i)].h});
    return out;
}

QList<UpcomingHearing> CaseStore::allUpcoming(qsizetype limit)
{
    QList<UpcomingHearing> all;
    for (const QString &file : allFiles())
        all += upcomingOf(loadFile(file), limit);
    QSet<QUuid> seen;
    QList<UpcomingHearing> unique;
    unique.reserve(all.size());
    for (UpcomingHearing &u : all)
        if (!seen.contains(u.hearing.id)) {
            seen.insert(u.hearing.id);
            unique.append(std::move(u));
        }
    std::stable_sort(unique.begin(), unique.end(), [](const UpcomingHearing &a, const UpcomingHearing &b) {
        return a.hearing.date < b.hearing.date;
    });
    if (unique.size() > limit)
        unique.resize(std::max<qsizetype>(limit, 0));
    return unique;
}

QList<CourtCase> CaseStore::loadFile(const QString &file)
{
    if (!PlainFileName::isPlain(file))
        return {};
    const FileStore::ReadResult read = FileStore::read(FileStore::pathInRoot(file));
    if (read.state != FileStore::ReadState::ok)
        return {};
    return RecordCoder::decodeCases(read.data).value_or(QList<CourtCase>());
}

QStringList CaseStore::allFiles()
{
    const QJsonValue v = Settings::group().value(u"caseFiles"_s);
    if (!v.isArray())
        return {u"cases.json"_s};
    QStringList files;
    for (const QJsonValue &e : v.toArray()) {
        if (!e.isString())
            return {u"cases.json"_s};
        files.append(e.toString());
    }
    return files;
}

void CaseStore::setAllFiles(const QStringList &files)
{
    Settings::group().setValue(u"caseFiles"_s, QJsonArray::fromStringList(files));
}

DBMode CaseStore::legacyMode()
{
    return Settings::group().string(u"dbMode"_s) == u"online" ? DBMode::online : DBMode::local;
}

void CaseStore::setLocalProvider(Provider provider)
{
    g_localProvider = std::move(provider);
}

void CaseStore::setLocalReplacer(Replacer replacer)
{
    g_localReplacer = std::move(replacer);
}

const CaseStore::Provider &CaseStore::localProvider()
{
    return g_localProvider;
}

const CaseStore::Replacer &CaseStore::localReplacer()
{
    return g_localReplacer;
}

bool CaseStore::write(const QList<CourtCase> &cases, const QString &file)
{
    const QString path = FileStore::pathInRoot(file);
    // No store has looked at this file: keep it aside if it is damaged, as a store would before its first
    // save.
    const FileStore::ReadResult read = FileStore::read(path);
    bool keepAside = read.state == FileStore::ReadState::unreadable ||
                     (read.state == FileStore::ReadState::ok && !RecordCoder::decodeCases(read.data));
    if (!FileStore::clearForWrite(path, keepAside, tell))
        return false;
    return FileStore::writeAtomically(path, RecordCoder::encodeCases(cases));
}

QByteArray CaseStore::csvData() const
{
    struct Row
    {
        const CourtCase *c;
        std::optional<Hearing> next;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(m_cases.size()));
    for (const CourtCase &c : m_cases)
        rows.push_back({&c, c.next()});
    // Cases without a coming hearing go last, in list order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (!a.next || !b.next)
            return a.next.has_value() && !b.next.has_value();
        return a.next->date < b.next->date;
    });

    CsvWriter csv(CsvWriter::Quoting::always);
    csv.addLine(L(u"csv.cases"_s));
    const QTimeZone zone = Clock::timeZone();
    for (const Row &r : rows) {
        const std::optional<Hearing> shown = r.next ? r.next : r.c->last();
        const QString date = shown ? shown->date.toTimeZone(zone).toString(u"dd.MM.yyyy HH:mm"_s) : QString();
        const CourtCase &c = *r.c;
        csv.addRow({date, c.number, c.title, c.judge, c.plaintiff, c.defendant, c.others, c.court});
    }
    return csv.data();
}

bool CaseStore::exportCSV(const QString &path, QString *error) const
{
    return FileStore::writeAtomically(path, csvData(), error);
}
