#pragma once

// A folder on a disk that the test fills up and frees again: a small tmpfs mounted on the folder where the
// test may mount one (it runs as root), else this process's file-size limit, which fails writes the same way.

#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

class FullDisk
{
public:
    explicit FullDisk(const QString &folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=1m"), QStringLiteral("tmpfs"), folder});
        m_mounted = mount.waitForFinished(TestMain::hangGuardMs) &&
                    mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    }
    ~FullDisk()
    {
        free();
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }

    bool isTmpfs() const { return m_mounted; }
    // What the system says when a write finds no room.
    QString reason() const { return qt_error_string(m_mounted ? ENOSPC : EFBIG); }

    // Takes every free byte; true when the disk is full.
    bool fill()
    {
        if (!m_mounted) {
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &m_old);
            rlimit limit = m_old;
            limit.rlim_cur = 1;
            m_limited = setrlimit(RLIMIT_FSIZE, &limit) == 0;
            return m_limited;
        }
        QFile filler(m_folder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) > 0) {
        }
        return filler.error() == QFileDevice::ResourceError;
    }

    void free()
    {
        if (m_limited)
            setrlimit(RLIMIT_FSIZE, &m_old);
        m_limited = false;
        if (m_mounted)
            QFile::remove(m_folder + QStringLiteral("/filler"));
    }

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_old{};
};
