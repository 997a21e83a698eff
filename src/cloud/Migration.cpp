#include "Migration.h"

#include "AppPaths.h"
#include "CaseFiles.h"
#include "CloudConfig.h"
#include "Keychain.h"
#include "Profiles.h"
#include "Settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString localID = u"local"_s;

bool isTextList(const QJsonValue &v)
{
    if (!v.isArray())
        return false;
    const QJsonArray a = v.toArray();
    return std::all_of(a.begin(), a.end(), [](const QJsonValue &e) { return e.isString(); });
}

// Moves a file of the storage root unless the target is there already; a failed move leaves both as they
// were.
void moveFile(const QString &from, const QString &to)
{
    const QString root = AppPaths::container() + u'/';
    if (QFile::exists(root + from) && !QFile::exists(root + to))
        QFile::rename(root + from, root + to);
}

// A list of texts from `from` joins the one under `to` (both kept, each entry once) and `from` goes.
// Two old profiles may end up as one: neither one's unsent changes may be dropped for the other's.
void moveList(QJsonObject &s, const QString &from, const QString &to)
{
    const QJsonValue v = s.value(from);
    if (!isTextList(v))
        return;
    QJsonArray merged = isTextList(s.value(to)) ? s.value(to).toArray() : QJsonArray();
    QSet<QString> seen;
    for (const QJsonValue &e : merged)
        seen.insert(e.toString());
    for (const QJsonValue &e : v.toArray())
        if (!seen.contains(e.toString())) {
            seen.insert(e.toString());
            merged.append(e);
        }
    s.insert(to, merged);
    s.remove(from);
}

// Times by id (seconds): the value moves as it is; when the target has times of its own, the two maps are
// joined and the later time of an id wins.
void moveTimes(QJsonObject &s, const QString &from, const QString &to)
{
    if (!s.contains(from))
        return;
    const QJsonValue v = s.value(from);
    const QJsonValue existing = s.value(to);
    if (v.isObject() && existing.isObject()) {
        QJsonObject merged = existing.toObject();
        const QJsonObject add = v.toObject();
        for (auto it = add.begin(); it != add.end(); ++it) {
            const QJsonValue have = merged.value(it.key());
            if (!have.isDouble() || (it.value().isDouble() && it.value().toDouble() > have.toDouble()))
                merged.insert(it.key(), it.value());
        }
        s.insert(to, merged);
    } else if (!existing.isUndefined()) {
        return; // two values that cannot be joined: the old one stays where it is
    } else {
        s.insert(to, v);
    }
    s.remove(from);
}

// Queued edits' bases by case id: joined, the target's own base of a case kept.
void moveBases(QJsonObject &s, const QString &from, const QString &to)
{
    if (!s.contains(from))
        return;
    const QJsonValue v = s.value(from);
    const QJsonValue existing = s.value(to);
    if (existing.isUndefined()) {
        s.insert(to, v);
    } else if (v.isObject() && existing.isObject()) {
        QJsonObject merged = existing.toObject();
        const QJsonObject add = v.toObject();
        for (auto it = add.begin(); it != add.end(); ++it)
            if (!merged.contains(it.key()))
                merged.insert(it.key(), it.value());
        s.insert(to, merged);
    } else {
        return;
    }
    s.remove(from);
}

// A value that belongs to one file or one moment (the task list last agreed with the server, the last
// backup): it moves when the target has none, else stays with the old id.
void moveWhole(QJsonObject &s, const QString &from, const QString &to)
{
    if (!s.contains(from) || s.contains(to))
        return;
    s.insert(to, s.value(from));
    s.remove(from);
}

// What belongs to a profile by its id outside the keychain: the sync state (queues, bases, deletions sent,
// tombstones, the task list last agreed, the last backup), in one write of the settings, the server's pin
// when the new address has none, and both files.
void moveProfileData(const SavedProfile &from, const SavedProfile &to)
{
    const QString oldId = from.id();
    const QString newId = to.id();
    const bool taskFileMoves = QFile::exists(AppPaths::container() + u'/' + from.taskFile()) &&
                               !QFile::exists(AppPaths::container() + u'/' + to.taskFile());
    Settings::app().edit([&](QJsonObject &s) {
        for (const QString &prefix : {u"pendingPut:"_s, u"pendingDelete:"_s, u"uploaded:"_s})
            moveList(s, prefix + oldId, prefix + newId);
        moveBases(s, u"pendingBase:"_s + oldId, u"pendingBase:"_s + newId);
        for (const QString &prefix : {u"pendingDeleteAt:"_s, u"deletedHere:"_s, u"taskDel:"_s})
            moveTimes(s, prefix + oldId, prefix + newId);
        // The agreed task list goes with the task file it describes.
        if (taskFileMoves)
            s.remove(u"taskBase:"_s + newId);
        moveWhole(s, u"taskBase:"_s + oldId, u"taskBase:"_s + newId);
        moveWhole(s, u"lastBackup:"_s + oldId, u"lastBackup:"_s + newId);
        moveWhole(s, u"owedFiles:"_s + oldId, u"owedFiles:"_s + newId);
        // The server's certificate is the same at its new address: without its pin the first connection
        // fails on the host name, with nothing offered to compare.
        const QString pin = s.value(CloudConfig::pinKey(from.url)).toString();
        if (!pin.isEmpty() && s.value(CloudConfig::pinKey(to.url)).toString().isEmpty())
            s.insert(CloudConfig::pinKey(to.url), pin);
    });
    moveFile(from.file(), to.file());
    moveFile(from.taskFile(), to.taskFile());
}

} // namespace

namespace Migration {

void replaceProfile(const SavedProfile &from, const SavedProfile &to)
{
    QList<SavedProfile> out;
    for (SavedProfile p : Profiles::all()) {
        if (p == from)
            p = to;
        if (!out.contains(p))
            out.append(p);
    }
    Profiles::write(out);
}

QCoro::Task<> v3()
{
    Settings &s = Settings::app();
    if (s.flag(u"profilesV3"_s))
        co_return;
    s.setValue(u"profilesV3"_s, true);

    const QString defaultURL = CloudConfig::defaultURL();
    const QStringList oldURLs = CloudConfig::oldURLs();
    const QJsonValue storedURL = s.value(u"cloudURL"_s);
    QString url = storedURL.isString() ? storedURL.toString() : defaultURL;
    const QString email = s.string(u"cloudEmail"_s).toLower();
    const QString fingerprint = s.string(u"cloudFingerprint"_s);
    // A session of a former server is worth nothing on the present one.
    const bool keepToken = !oldURLs.contains(url);
    if (!keepToken)
        url = defaultURL;

    // Profiles saved on a former address are made again on the default one; they must sign in again, but
    // their unsent changes and files come along.
    QList<Keychain::Move> moves;
    const QList<SavedProfile> saved = Profiles::all();
    for (const SavedProfile &entry : saved) {
        if (!oldURLs.contains(entry.url))
            continue;
        QList<SavedProfile> list = Profiles::all();
        list.removeAll(entry);
        Profiles::write(list);
        moves.append({Profiles::passwordAccount(entry.id()), QString()});
        moves.append({CloudConfig::sessionAccount(entry.id()), QString()});
        (void)Profiles::remember(defaultURL, entry.email);
        moveProfileData(entry, SavedProfile{defaultURL, entry.email.toLower()});
    }

    if (!email.contains(u'@')) {
        if (!moves.isEmpty())
            co_await Keychain::move(moves);
        co_return;
    }

    (void)Profiles::remember(url, email);
    const SavedProfile profile{url, email};
    const QString id = profile.id();
    if (s.string(CloudConfig::pinKey(url)).isEmpty())
        s.setValue(CloudConfig::pinKey(url), fingerprint);
    moveFile(u"cases_online.json"_s, profile.file());
    for (const QString &key : {u"pendingPut"_s, u"pendingDelete"_s}) {
        const QJsonValue v = s.value(key);
        if (!isTextList(v))
            continue;
        s.setValue(key + u':' + id, v);
        s.remove(key);
    }
    const QJsonValue uploaded = s.value(u"uploadedFiles"_s);
    if (isTextList(uploaded))
        s.setValue(u"uploaded:"_s + id, uploaded);
    if (CaseFiles::legacyMode() == DBMode::online)
        s.setValue(u"lastProfile"_s, id);
    // Only now is the old session asked for: a machine that never had the old account never waits for it.
    moves.append({u"cloudSession"_s, keepToken ? CloudConfig::sessionAccount(id) : QString()});
    co_await Keychain::move(moves);
}

QCoro::Task<> toDomain()
{
    Settings &s = Settings::app();
    if (s.flag(u"profilesDomain1"_s))
        co_return;
    s.setValue(u"profilesDomain1"_s, true);

    const QString defaultURL = CloudConfig::defaultURL();
    const QStringList oldURLs = CloudConfig::oldURLs();
    QList<Keychain::Move> moves;
    const QList<SavedProfile> saved = Profiles::all();
    for (const SavedProfile &entry : saved) {
        if (!oldURLs.contains(entry.url))
            continue;
        const SavedProfile moved{defaultURL, entry.email};
        const QString oldId = entry.id();
        const QString newId = moved.id();
        // The old item goes only once its value is safe under the new id.
        for (const QString &prefix :
             {CloudConfig::sessionAccount(QString()), Profiles::passwordAccount(QString())})
            moves.append({prefix + oldId, prefix + newId});
        moveProfileData(entry, moved);
        replaceProfile(entry, moved);
        if (s.string(u"lastProfile"_s, localID) == oldId)
            s.setValue(u"lastProfile"_s, newId);
    }
    if (!moves.isEmpty())
        co_await Keychain::move(moves);
}

} // namespace Migration
