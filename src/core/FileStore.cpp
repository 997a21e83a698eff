#include "FileStore.h"

#include "AppPaths.h"
#include "Clock.h"
#include "L10n.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

namespace FileStore {

QString pathInRoot(const QString &name)
{
    return AppPaths::container() + u'/' + name;
}

ReadResult read(const QString &path)
{
    ReadResult result;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // A dangling link reads as missing; anything else that is there (a folder, a file without permission)
        // is unreadable and must be kept.
        result.state = QFileInfo(path).exists() ? ReadState::unreadable : ReadState::missing;
        return result;
    }
    result.data = f.readAll();
    result.state = f.error() == QFileDevice::NoError ? ReadState::ok : ReadState::unreadable;
    if (result.state != ReadState::ok)
        result.data.clear();
    return result;
}

bool writeAtomically(const QString &path, const QByteArray &data, QString *error)
{
    return writeAtomically(path, [&data](QIODevice &out) { return out.write(data) == data.size(); }, error);
}

bool writeAtomically(const QString &path, const std::function<bool(QIODevice &)> &produce, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    if (!produce(f)) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

std::optional<QString> setAside(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QString();
    const QString base = info.fileName() + QStringLiteral(".unreadable-") +
                         Clock::localNow().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QDir dir = info.absoluteDir();
    QString name = base;
    for (int n = 2; dir.exists(name) || QFileInfo(dir.filePath(name)).isSymLink(); ++n)
        name = base + u'-' + QString::number(n);
    // A rename keeps the bytes exactly, works for files we may not read, and costs nothing.
    if (!dir.rename(info.fileName(), name))
        return std::nullopt;
    return name;
}

bool clearForWrite(const QString &path, bool &keepAside, const std::function<void(const QString &)> &tell)
{
    if (!keepAside)
        return true;
    const std::optional<QString> aside = setAside(path);
    if (!aside)
        return false;
    keepAside = false;
    if (!aside->isEmpty() && tell)
        tell(keptAsideMessage(*aside));
    return true;
}

QString keptAsideMessage(const QString &asideName)
{
    return L(QStringLiteral("store.keptAside")) + u'\n' + asideName;
}

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace FileStore
