#include "CaseQueue.h"

#include "Settings.h"
#include "UuidText.h"

#include <QHash>
#include <QJsonArray>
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
        if (!e.isString())
            return std::nullopt;
        out.append(e.toString());
    }
    return out;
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
    m_put = loadSet(putKey(m_profileId));
    m_delete = loadSet(deleteKey(m_profileId));
    if (const auto names = texts(uploadedKey(m_profileId)))
        m_uploaded = QSet<QString>(names->cbegin(), names->cend());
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
    Settings::app().remove(putKey(profileId));
    Settings::app().remove(deleteKey(profileId));
    Settings::app().remove(uploadedKey(profileId));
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
        const auto it = old.constFind(c.id);
        if (it != old.constEnd() && **it == c)
            continue;
        if (!m_put.contains(c.id)) {
            m_put.insert(c.id);
            changed = true;
        }
        changed = m_delete.remove(c.id) || changed;
    }
    for (const CourtCase &c : before) {
        if (present.contains(c.id))
            continue;
        if (!m_delete.contains(c.id)) {
            m_delete.insert(c.id);
            changed = true;
        }
        changed = m_put.remove(c.id) || changed;
    }
    m_dirty = m_dirty || changed;
    return changed;
}

void CaseQueue::queuePut(const QUuid &id)
{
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
}

void CaseQueue::dropDelete(const QUuid &id)
{
    if (m_delete.remove(id))
        m_dirty = true;
}

void CaseQueue::addUploaded(const QString &name)
{
    if (m_uploaded.contains(name))
        return;
    m_uploaded.insert(name);
    if (m_closed)
        return;
    QStringList list(m_uploaded.cbegin(), m_uploaded.cend());
    list.sort();
    Settings::app().setValue(uploadedKey(m_profileId), QJsonArray::fromStringList(list));
}

bool CaseQueue::persist()
{
    if (m_closed)
        return false;
    if (!m_dirty)
        return true;
    const bool ok = Settings::app().setValue(putKey(m_profileId), idArray(m_put)) &&
                    Settings::app().setValue(deleteKey(m_profileId), idArray(m_delete));
    m_dirty = !ok;
    return ok;
}
