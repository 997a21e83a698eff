/*
 * Remembers, for one profile, what the server has yet to be told: cases to upload or delete, the
 * versions those changes started from, deletions already sent and files still owed. The
 * constructor reads it all from the settings under keys ending in the profile id. record()
 * compares the case list before and after a change and alters only memory and the dirty flags;
 * persist() must follow to write them. Owed files and uploaded names are written at once instead.
 * Once m_closed is set, nothing more is written.
 */
#include "CaseQueue.h"

#include "Clock.h"
#include "IsoDate.h"
#include "JsonReader.h"
#include "RecordCoder.h"
#include "Settings.h"
#include "UuidText.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
// The array of texts under a key, or nothing when the value is anything else.
std::optional<QStringList> texts(const QString &key)
{
    const QJsonValue v = Settings::app().value(key);
    if (!v.isArray())
        return std::nullopt;
    const QJsonArray a = v.toArray();
    QStringList out;
    out.reserve(a.size());
    for (const QJsonValue &e : a) {
        // One element that is not a text voids the whole list, while loadSet() drops a text that
        // is no UUID alone.
        if (!e.isString())
            return std::nullopt;
        out.append(e.toString());
    }
    return out;
}

// An object of UUID texts to seconds since 1970; entries of any other form are dropped.
QHash<QUuid, QDateTime> times(const QString &key)
{
    QHash<QUuid, QDateTime> out;
    const QJsonObject o = Settings::app().value(key).toObject();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const auto id = UuidText::parse(it.key());
        if (id && it.value().isDouble())
            out.insert(*id, QDateTime::fromMSecsSinceEpoch(qint64(it.value().toDouble() * 1000.0),
                                                           QTimeZone::utc()));
    }
    return out;
}

QJsonObject timeObject(const QHash<QUuid, QDateTime> &times)
{
    QJsonObject o;
    // Milliseconds become seconds with a fraction, 1500 to 1.5, which times() multiplies back.
    for (auto it = times.cbegin(); it != times.cend(); ++it)
        o.insert(UuidText::toString(it.key()), double(it->toMSecsSinceEpoch()) / 1000.0);
    return o;
}

// Drops the sent deletions older than the time they are kept; true when one went.
bool lapse(QHash<QUuid, QDateTime> &sent)
{
    // An entry exactly at the limit stays; only older ones go.
    const QDateTime oldest = Clock::now().addDays(-CaseQueue::sentDeletionDays);
    return sent.removeIf([&](const auto &entry) { return entry.value() < oldest; }) > 0;
}

QJsonArray idArray(const QSet<QUuid> &ids)
{
    // Sorted only so that the settings file does not churn between equal queues.
    QStringList list;
    list.reserve(ids.size());
    for (const QUuid &id : ids)
        list.append(UuidText::toString(id));
    list.sort();
    return QJsonArray::fromStringList(list);
}
} // namespace

CaseQueue::CaseQueue(QString profileId) : m_profileId(std::move(profileId))
{
    // The two id sets are loaded first, because the bases and deletion times below are kept only
    // for ids found in them.
    m_put = loadSet(putKey(m_profileId));
    m_delete = loadSet(deleteKey(m_profileId));
    if (const auto names = texts(uploadedKey(m_profileId)))
        m_uploaded = QSet<QString>(names->cbegin(), names->cend());
    // Bases of ids no longer queued, and unreadable ones, are dropped: the edit is then sent as it is.
    const QJsonObject bases = Settings::app().value(baseKey(m_profileId)).toObject();
    for (auto it = bases.constBegin(); it != bases.constEnd(); ++it) {
        const auto id = UuidText::parse(it.key());
        if (!id || !it.value().isObject() || (!m_put.contains(*id) && !m_delete.contains(*id)))
            continue;
        // A reader for each case, so that one unreadable base does not fail the ones after it.
        JsonReader reader;
        CourtCase c = RecordCoder::readCase(reader, it.value().toObject());
        if (!reader.failed() && c.id == *id)
            m_base.insert(*id, std::move(c));
    }
    m_deletedAt = times(deletedAtKey(m_profileId));
    m_deletedAt.removeIf([this](const auto &entry) { return !m_delete.contains(entry.key()); });
    m_sent = times(sentDeletionsKey(m_profileId));
    // If old entries went, the shortened table counts as unsaved and is written by the next
    // persist().
    m_sentDirty = lapse(m_sent);
    // Entries of another form are dropped; a missing time means the file is due now.
    const QJsonObject owed = Settings::app().value(owedKey(m_profileId)).toObject();
    for (auto it = owed.constBegin(); it != owed.constEnd(); ++it) {
        const QJsonObject o = it.value().toObject();
        if (it.key().isEmpty() || o.isEmpty())
            continue;
        OwedFile f;
        f.shown = o.value("shown"_L1).toString(it.key());
        f.reason = o.value("reason"_L1).toString();
        // At least 1, since owe() shifts by the count less one and a negative shift is undefined.
        f.tries = qMax(1, o.value("tries"_L1).toInt(1));
        f.next = IsoDate::parse(o.value("next"_L1).toString()).value_or(QDateTime());
        f.refused = o.value("refused"_L1).toBool();
        m_owed.insert(it.key(), f);
    }
}

QString CaseQueue::owedKey(const QString &profileId)
{
    return u"owedFiles:"_s + profileId;
}

void CaseQueue::owe(const QString &name, const QString &shown, const QString &reason, bool refused)
{
    // Creates the entry on the first failure and finds it again on later ones, so the count of
    // tries goes on.
    OwedFile &f = m_owed[name];
    f.shown = shown.isEmpty() ? name : shown;
    f.reason = reason;
    f.refused = refused;
    ++f.tries;
    // The pause doubles with each try up to the longest one: a count of 3 shifts by 2 and gives
    // four times the first pause. The shift stops at 20 to keep the value from overflowing before
    // qMin caps it.
    const qint64 pause =
        qMin<qint64>(qint64(firstOwedPauseSecs) << qMin(f.tries - 1, 20), longestOwedPauseSecs);
    f.next = Clock::now().addSecs(pause);
    persistOwed();
}

bool CaseQueue::settle(const QString &name)
{
    if (!m_owed.remove(name))
        return false;
    persistOwed();
    return true;
}

void CaseQueue::persistOwed()
{
    if (m_closed)
        return;
    // With nothing owed the key is removed rather than left holding an empty object.
    if (m_owed.isEmpty()) {
        Settings::app().remove(owedKey(m_profileId));
        return;
    }
    QJsonObject o;
    for (auto it = m_owed.cbegin(); it != m_owed.cend(); ++it)
        o.insert(it.key(), QJsonObject{{"shown"_L1, it->shown},
                                       {"reason"_L1, it->reason},
                                       {"tries"_L1, it->tries},
                                       {"next"_L1, QString::fromLatin1(IsoDate::format(it->next))},
                                       {"refused"_L1, it->refused}});
    Settings::app().setValue(owedKey(m_profileId), o);
}

QString CaseQueue::baseKey(const QString &profileId)
{
    return u"pendingBase:"_s + profileId;
}

QString CaseQueue::deletedAtKey(const QString &profileId)
{
    return u"pendingDeleteAt:"_s + profileId;
}

QString CaseQueue::sentDeletionsKey(const QString &profileId)
{
    return u"deletedHere:"_s + profileId;
}

void CaseQueue::addSentDeletion(const QUuid &id)
{
    m_sent.insert(id, Clock::now());
    // Each new entry also clears out the lapsed ones, so the table does not grow without end.
    lapse(m_sent);
    m_sentDirty = true;
}

bool CaseQueue::takeSentDeletion(const QUuid &id)
{
    // True only for the first call after a deletion was sent, as the entry is used up.
    if (!m_sent.remove(id))
        return false;
    m_sentDirty = true;
    return true;
}

std::optional<CourtCase> CaseQueue::base(const QUuid &id) const
{
    const auto it = m_base.constFind(id);
    return it == m_base.cend() ? std::nullopt : std::optional<CourtCase>(*it);
}

void CaseQueue::setBase(const QUuid &id, std::optional<CourtCase> base)
{
    if (base)
        m_base.insert(id, std::move(*base));
    else
        m_base.remove(id);
    m_baseDirty = true;
}

std::optional<QDateTime> CaseQueue::deletedAt(const QUuid &id) const
{
    const auto it = m_deletedAt.constFind(id);
    return it == m_deletedAt.cend() ? std::nullopt : std::optional<QDateTime>(*it);
}

void CaseQueue::forget(const QUuid &id)
{
    // While the id is queued either way its base is still needed, so callers take it out of the
    // sets before calling this.
    if (m_put.contains(id) || m_delete.contains(id))
        return;
    // The sum makes both removals run; with || the second would be skipped once the first had
    // removed something.
    if (m_base.remove(id) + m_deletedAt.remove(id))
        m_baseDirty = true;
}

QString CaseQueue::putKey(const QString &profileId)
{
    return u"pendingPut:"_s + profileId;
}

QString CaseQueue::deleteKey(const QString &profileId)
{
    return u"pendingDelete:"_s + profileId;
}

QString CaseQueue::uploadedKey(const QString &profileId)
{
    return u"uploaded:"_s + profileId;
}

QSet<QUuid> CaseQueue::loadSet(const QString &key)
{
    QSet<QUuid> ids;
    if (const auto list = texts(key)) {
        for (const QString &t : *list)
            if (const auto id = UuidText::parse(t))
                ids.insert(*id);
    }
    return ids;
}

void CaseQueue::removeKeys(const QString &profileId)
{
    // Clears the settings only: a queue object living for this profile keeps its own state and can
    // write keys again.
    Settings::app().remove(putKey(profileId));
    Settings::app().remove(deleteKey(profileId));
    Settings::app().remove(uploadedKey(profileId));
    Settings::app().remove(baseKey(profileId));
    Settings::app().remove(deletedAtKey(profileId));
    Settings::app().remove(sentDeletionsKey(profileId));
    Settings::app().remove(owedKey(profileId));
}

bool CaseQueue::record(const QList<CourtCase> &before, const QList<CourtCase> &after)
{
    QHash<QUuid, const CourtCase *> old;
    old.reserve(before.size());
    // Backwards, so that the first case of an id is the one kept.
    for (auto it = before.crbegin(); it != before.crend(); ++it)
        old.insert(it->id, &*it);

    QSet<QUuid> present;
    present.reserve(after.size());
    bool changed = false;
    for (const CourtCase &c : after) {
        present.insert(c.id);
        // Back here by the user's own doing (a restore, a copy): nothing to tell when the server has it too.
        if (!old.contains(c.id) && m_sent.remove(c.id))
            m_sentDirty = true;
        // An unchanged case is not queued; a case with no older version counts as changed.
        const auto it = old.constFind(c.id);
        if (it != old.constEnd() && **it == c)
            continue;
        // Only the first change sets the base. If a case goes from v1 to v2 to v3 before it is
        // uploaded, the base stays v1, the version the edits started from. A case new to the list
        // gets none.
        if (!m_put.contains(c.id) && !m_delete.contains(c.id) && it != old.constEnd()) {
            m_base.insert(c.id, **it);
            m_baseDirty = true;
        }
        if (!m_put.contains(c.id)) {
            m_put.insert(c.id);
            changed = true;
        }
        // A case that is back cancels its waiting deletion, so an id is not left in both sets. The
        // base stored at the deletion stays and now serves the upload.
        if (m_delete.remove(c.id)) {
            m_deletedAt.remove(c.id);
            m_baseDirty = true;
            changed = true;
        }
    }
    // Taken once, so that cases deleted together carry the same time.
    const QDateTime now = Clock::now();
    for (const CourtCase &c : before) {
        if (present.contains(c.id))
            continue;
        if (!m_delete.contains(c.id)) {
            // With an upload waiting, an earlier base or the lack of one is already right, and `c`
            // holds edits made since.
            if (!m_put.contains(c.id))
                m_base.insert(c.id, c);
            m_deletedAt.insert(c.id, now);
            m_baseDirty = true;
            m_delete.insert(c.id);
            changed = true;
        }
        // The removal stands first because || would skip it once `changed` is true, leaving the
        // deleted case queued for upload.
        changed = m_put.remove(c.id) || changed;
    }
    // An earlier change not yet written must stay marked even if this call changes nothing.
    m_dirty = m_dirty || changed;
    return changed;
}

void CaseQueue::queuePut(const QUuid &id)
{
    // No older version is at hand here, so unlike record() this stores no base; setBase() does
    // that.
    if (!m_put.contains(id)) {
        m_put.insert(id);
        m_dirty = true;
    }
    if (m_delete.remove(id))
        m_dirty = true;
}

void CaseQueue::dropPut(const QUuid &id)
{
    if (m_put.remove(id))
        m_dirty = true;
    // After the removal, since forget() does nothing for an id still queued; a waiting deletion
    // therefore keeps its base.
    forget(id);
}

void CaseQueue::dropDelete(const QUuid &id)
{
    if (m_delete.remove(id))
        m_dirty = true;
    forget(id);
}

void CaseQueue::addUploaded(const QString &name)
{
    if (m_uploaded.contains(name))
        return;
    m_uploaded.insert(name);
    if (m_closed)
        return;
    // Sorted, because a set has no fixed order and equal sets should give equal settings.
    QStringList list(m_uploaded.cbegin(), m_uploaded.cend());
    list.sort();
    Settings::app().setValue(uploadedKey(m_profileId), QJsonArray::fromStringList(list));
}

bool CaseQueue::persist()
{
    if (m_closed)
        return false;
    // The bases go first: if a later write fails, a base without a queued id is dropped at the
    // next load, whereas a queued id without its base would be sent as if it had none.
    if (!persistBases() || !persistSent())
        return false;
    if (!m_dirty)
        return true;
    const bool ok = Settings::app().setValue(putKey(m_profileId), idArray(m_put)) &&
                    Settings::app().setValue(deleteKey(m_profileId), idArray(m_delete));
    // If either write fails the mark stays, and the next persist() writes both sets again.
    m_dirty = !ok;
    return ok;
}

bool CaseQueue::persistBases()
{
    if (!m_baseDirty)
        return true;
    // Each encoded case is parsed back into an object, because the constructor accepts a base only
    // as a nested object and not as text.
    QJsonObject bases;
    for (auto it = m_base.cbegin(); it != m_base.cend(); ++it)
        bases.insert(
            UuidText::toString(it.key()),
            QJsonDocument::fromJson(RecordCoder::encodeCase(*it, JsonWriter::Style::Compact)).object());
    // Bases and deletion times share one dirty mark, so a change to either must set m_baseDirty.
    const bool ok = Settings::app().setValue(baseKey(m_profileId), bases) &&
                    Settings::app().setValue(deletedAtKey(m_profileId), timeObject(m_deletedAt));
    m_baseDirty = !ok;
    return ok;
}

bool CaseQueue::persistSent()
{
    if (!m_sentDirty)
        return true;
    const bool ok = Settings::app().setValue(sentDeletionsKey(m_profileId), timeObject(m_sent));
    m_sentDirty = !ok;
    return ok;
}
