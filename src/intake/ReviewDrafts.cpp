/*
 * Stores reviews in progress as JSON, one document for each review, in a drafts folder beside the
 * case file. keep() writes what encode() makes of a review together with its ticks, load() reads
 * back whatever decode() accepts, and remove() deletes one by its id. Names are derived from the
 * case file and the review id, so keeping a review again replaces its earlier draft. A key written
 * by encode() has to be read under the same name in decode(), or its value is lost on reload.
 */
#include "ReviewDrafts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// Marks the document as a draft; decode() rejects anything that carries another kind.
const QString kind = u"actReviewDraft"_s;
const QString suffix = u".json"_s;

// Case files in one folder share the drafts folder, and this prefix tells their drafts apart:
// cases.json gives "cases-review-". Another extension stays part of the name.
QString prefix(const QString &caseFile)
{
    QString name = QFileInfo(caseFile).fileName();
    if (name.endsWith(suffix))
        name.chop(suffix.size());
    return name + u"-review-"_s;
}

// A missing or invalid date becomes JSON null. The others are stored in UTC with milliseconds, so
// a draft reads the same after a change of time zone.
QJsonValue date(const std::optional<QDateTime> &d)
{
    return d && d->isValid() ? QJsonValue(d->toUTC().toString(Qt::ISODateWithMs)) : QJsonValue();
}

std::optional<QDateTime> date(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    const QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return d.isValid() ? std::optional<QDateTime>(d.toUTC()) : std::nullopt;
}

// Null stands for "no value", which keeps it distinct from an empty string on the way back.
QJsonValue text(const std::optional<QString> &s)
{
    return s ? QJsonValue(*s) : QJsonValue();
}

std::optional<QString> text(const QJsonValue &v)
{
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// A missing, non-string or malformed value gives a null QUuid and so no id.
std::optional<QUuid> uuid(const QJsonValue &v)
{
    const QUuid id(v.toString());
    return id.isNull() ? std::nullopt : std::optional<QUuid>(id);
}

} // namespace

namespace ReviewDrafts {

QString folder(const QString &caseFile)
{
    return QFileInfo(caseFile).absolutePath() + u"/drafts"_s;
}

// For /a/cases.json the result is /a/drafts/cases-review-, followed by the id without braces and
// .json.
QString path(const QString &caseFile, const QUuid &reviewId)
{
    return folder(caseFile) + u'/' + prefix(caseFile) + reviewId.toString(QUuid::WithoutBraces) + suffix;
}

QByteArray encode(const ActReview &review)
{
    QJsonObject parsed;
    // The case fields share this object with the keys below. A field whose raw value equals one of
    // them, such as actType, would be overwritten.
    for (CaseField f : CaseFields::all())
        parsed.insert(CaseFields::rawValue(f), CaseFields::get(review.parsed, f));
    parsed.insert(u"actType"_s, review.parsed.actType);
    parsed.insert(u"actDate"_s, date(review.parsed.actDate));
    parsed.insert(u"hearing"_s, date(review.parsed.hearing));
    parsed.insert(u"hearingHasTime"_s, review.parsed.hearingHasTime);
    parsed.insert(u"room"_s, review.parsed.room);
    parsed.insert(u"isPostponement"_s, review.parsed.isPostponement);
    parsed.insert(u"cut"_s, review.parsed.cut);

    QJsonObject o;
    o.insert(u"kind"_s, kind);
    o.insert(u"id"_s, review.id.toString(QUuid::WithoutBraces));
    o.insert(u"parsed"_s, parsed);
    if (const std::optional<CaseAttachment> &a = review.attachment) {
        o.insert(u"attachment"_s, QJsonObject{{u"id"_s, a->id.toString(QUuid::WithoutBraces)},
                                              {u"name"_s, a->name},
                                              {u"file"_s, text(a->file)},
                                              {u"link"_s, text(a->link)},
                                              {u"actType"_s, a->actType},
                                              {u"actDate"_s, date(a->actDate)},
                                              {u"added"_s, date(a->added)}});
    }
    // Left out when there is no target; decode() treats a missing key and an unreadable id alike.
    if (review.target)
        o.insert(u"target"_s, review.target->toString(QUuid::WithoutBraces));
    o.insert(u"readError"_s, text(review.readError));
    o.insert(u"manual"_s, review.manual);
    if (review.kept) {
        QJsonArray accept;
        // Going through all() rather than the set itself writes the accepted fields in the same
        // order each time.
        for (CaseField f : CaseFields::all())
            if (review.kept->accept.contains(f))
                accept.append(CaseFields::rawValue(f));
        o.insert(u"accept"_s, accept);
        o.insert(u"addHearing"_s, review.kept->addHearing);
        o.insert(u"markPostponed"_s, review.kept->markPostponed);
    }
    return QJsonDocument(o).toJson();
}

std::optional<ActReview> decode(const QByteArray &bytes)
{
    // Damaged JSON gives an empty document, which has no id and is therefore rejected below.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const QJsonObject o = doc.object();
    const std::optional<QUuid> id = uuid(o.value(u"id"_s));
    if (o.value(u"kind"_s).toString() != kind || !id)
        return std::nullopt;
    ActReview r;
    r.id = *id;
    const QJsonObject parsed = o.value(u"parsed"_s).toObject();
    // A field the draft does not have is set to an empty string, so drafts lacking some keys still
    // load.
    for (CaseField f : CaseFields::all())
        CaseFields::set(r.parsed, f, parsed.value(CaseFields::rawValue(f)).toString());
    r.parsed.actType = parsed.value(u"actType"_s).toString();
    r.parsed.actDate = date(parsed.value(u"actDate"_s));
    r.parsed.hearing = date(parsed.value(u"hearing"_s));
    r.parsed.hearingHasTime = parsed.value(u"hearingHasTime"_s).toBool();
    r.parsed.room = parsed.value(u"room"_s).toString();
    r.parsed.isPostponement = parsed.value(u"isPostponement"_s).toBool();
    r.parsed.cut = parsed.value(u"cut"_s).toBool();
    if (o.value(u"attachment"_s).isObject()) {
        const QJsonObject a = o.value(u"attachment"_s).toObject();
        CaseAttachment att;
        // An attachment whose id cannot be read gets a fresh one, so it still has an id of its
        // own.
        att.id = uuid(a.value(u"id"_s)).value_or(QUuid::createUuid());
        att.name = a.value(u"name"_s).toString();
        att.file = text(a.value(u"file"_s));
        att.link = text(a.value(u"link"_s));
        att.actType = a.value(u"actType"_s).toString();
        att.actDate = date(a.value(u"actDate"_s));
        att.added = date(a.value(u"added"_s)).value_or(QDateTime());
        // Only a plain name in the act folder: a draft never points the review at another file.
        if (att.file && (att.file->isEmpty() || att.file->contains(u'/') || att.file->startsWith(u'.')))
            att.file.reset();
        r.attachment = att;
    }
    r.target = uuid(o.value(u"target"_s));
    r.readError = text(o.value(u"readError"_s));
    r.manual = o.value(u"manual"_s).toBool();
    ActReview::Ticks ticks;
    // Names that no longer match a field are skipped without rejecting the draft.
    for (const QJsonValue &v : o.value(u"accept"_s).toArray())
        if (const std::optional<CaseField> f = CaseFields::fromRawValue(v.toString()))
            ticks.accept.insert(*f);
    ticks.addHearing = o.value(u"addHearing"_s).toBool();
    ticks.markPostponed = o.value(u"markPostponed"_s).toBool();
    // Set even if the draft was encoded without ticks; then nothing is accepted and both flags are
    // off.
    r.kept = ticks;
    return r;
}

// Works on its own copy of the review, so the caller's ticks stay untouched. Returns the path
// written, or nothing on failure, with an explanation in reason if the caller passed one.
std::optional<QString> keep(const QString &caseFile, ActReview review, const ActReview::Ticks &ticks,
                            QString *reason)
{
    review.kept = ticks;
    const QString where = path(caseFile, review.id);
    if (!QDir().mkpath(folder(caseFile))) {
        if (reason)
            *reason = u"cannot make the folder "_s + folder(caseFile);
        return std::nullopt;
    }
    // QSaveFile writes to a temporary file and replaces the draft only on commit(), so a failed
    // write leaves the earlier draft whole. The permissions are narrowed before any content is
    // written. The chain stops at the first step that fails, and without commit() the temporary
    // file is discarded.
    QSaveFile file(where);
    // The user's case details: for the user alone, like the case file.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(encode(review)) >= 0 && file.commit();
    if (!written) {
        if (reason)
            *reason = file.errorString();
        return std::nullopt;
    }
    return where;
}

QList<ActReview> load(const QString &caseFile)
{
    QList<ActReview> out;
    const QDir dir(folder(caseFile));
    // QDir::Time lists the newest first, so Reversed gives the oldest first; a draft that is kept
    // again moves to the end.
    const QStringList names =
        dir.entryList({prefix(caseFile) + u'*' + suffix}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A file that cannot be opened or decoded is left where it is and does not keep the others
        // from loading.
        if (std::optional<ActReview> r = decode(file.readAll()))
            out.append(std::move(*r));
    }
    return out;
}

void remove(const QString &caseFile, const QUuid &reviewId)
{
    // The result is ignored, so removing a review that was never kept does nothing.
    QFile::remove(path(caseFile, reviewId));
}

} // namespace ReviewDrafts
