#include "ConflictCopy.h"

#include "Clock.h"
#include "FileStore.h"
#include "L10n.h"
#include "RecordCoder.h"
#include "TaskStore.h"
#include "UuidText.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

std::optional<QString> ConflictCopy::write(const CourtCase &lost)
{
    const QString dir = TaskStore::backupDir();
    const QString stem = u"conflict_"_s + Clock::localNow().toString(u"yyyy-MM-dd_HH-mm-ss"_s) + u'_' +
                         UuidText::toString(lost.id);
    QString name = stem + u".conflict"_s;
    for (int n = 2; QFileInfo::exists(dir + u'/' + name); ++n)
        name = stem + u'-' + QString::number(n) + u".conflict"_s;
    if (!FileStore::writeAtomically(dir + u'/' + name, RecordCoder::encodeCase(lost)))
        return std::nullopt;
    return name;
}

void ConflictCopy::announce(const CourtCase &lost, const std::optional<QString> &fileName)
{
    QString second = lost.number.isEmpty() ? lost.title : lost.number;
    if (fileName) {
        if (!second.isEmpty())
            second += u" · "_s;
        second += u"Backups/"_s + *fileName;
    }
    QString message = L(u"cloud.err.conflict"_s);
    if (!second.isEmpty())
        message += u'\n' + second;
    TaskStore::shared().show(message);
}
