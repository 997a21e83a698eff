/*
 * Encodes the losing version of a case or task into a new file in the backup folder and words the
 * toast about it; the two steps are separate calls, linked by the file name the first returns.
 */
#include "ConflictCopy.h"

#include "Clock.h"
#include "FileStore.h"
#include "L10n.h"
#include "RecordCoder.h"
#include "TaskStore.h"
#include "Toasts.h"
#include "UuidText.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

std::optional<QString> writeCopy(const QUuid &id, const QByteArray &bytes)
{
    const QString dir = TaskStore::backupDir();
    const QString stem =
        u"conflict_"_s + Clock::localNow().toString(u"yyyy-MM-dd_HH-mm-ss"_s) + u'_' + UuidText::toString(id);
    QString name = stem + u".conflict"_s;
    // The stem is only precise to the second, so a second copy of the same record within it finds
    // the name taken and gets "-2", then "-3", instead of replacing the earlier one.
    for (int n = 2; QFileInfo::exists(dir + u'/' + name); ++n)
        name = stem + u'-' + QString::number(n) + u".conflict"_s;
    if (!FileStore::writeAtomically(dir + u'/' + name, bytes))
        return std::nullopt;
    return name;
}

// `second` arrives as the record's label and becomes the toast's second line: "12/24 ·
// Backups/name" with a file, the label alone without one, no line when both are missing.
void announceCopy(QString second, const std::optional<QString> &fileName)
{
    if (fileName) {
        if (!second.isEmpty())
            second += u" · "_s;
        second += u"Backups/"_s + *fileName;
    }
    QString message = L(u"cloud.err.conflict"_s);
    if (!second.isEmpty())
        message += u'\n' + second;
    Toasts::shared().show(message);
}

} // namespace

std::optional<QString> ConflictCopy::write(const CourtCase &lost)
{
    return writeCopy(lost.id, RecordCoder::encodeCase(lost));
}

std::optional<QString> ConflictCopy::write(const MatrixTask &lost)
{
    return writeCopy(lost.id, RecordCoder::encodeTasks({lost}));
}

void ConflictCopy::announce(const CourtCase &lost, const std::optional<QString> &fileName)
{
    announceCopy(lost.number.isEmpty() ? lost.title : lost.number, fileName);
}

void ConflictCopy::announce(const MatrixTask &lost, const std::optional<QString> &fileName)
{
    announceCopy(lost.title, fileName);
}
