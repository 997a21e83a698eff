#include "ToastStyle.h"

#include "FileStore.h"
#include "L10n.h"

using namespace Qt::Literals::StringLiterals;

namespace ToastStyle {

const QStringList &failureKeys()
{
    // Beyond the failed backup and the unreadable act, every other failure the application reports by toast:
    // a bad link, a refused attachment, a failed connection or feedback, a file that is no backup, a conflict
    // copy and a damaged file set aside. None of them may wear the success tick.
    static const QStringList keys{u"backup.fail"_s,      u"read.fail"_s,    u"link.bad"_s,
                                  u"act.refused"_s,      u"srv.fail"_s,     u"fb.fail"_s,
                                  u"web.fail"_s,         u"b.badFile"_s,    u"cloud.err.conflict"_s,
                                  u"restore.noBackup"_s, u"restore.fail"_s, u"restore.unsaved"_s};
    return keys;
}

Kind kind(const QString &message)
{
    for (const QString &key : failureKeys()) {
        const QString text = L(key);
        if (!text.isEmpty() && message.startsWith(text))
            return Kind::failure;
    }
    // The store words this one itself, with a fallback while its key is missing from the table.
    const QString keptAside = FileStore::keptAsideMessage(QString()).section(u'\n', 0, 0);
    if (!keptAside.isEmpty() && message.startsWith(keptAside))
        return Kind::failure;
    return Kind::success;
}

bool offersBackups(const QString &message)
{
    const QString text = L(u"backup.ok"_s);
    return !text.isEmpty() && message.startsWith(text);
}

} // namespace ToastStyle
