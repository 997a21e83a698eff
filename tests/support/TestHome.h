#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A home folder of the test's own: HOME, XDG_* and XDG_RUNTIME_DIR point into a fresh temporary folder before
// anything asks for the storage root, the settings or a runtime folder (make it first: PELLANOR_TEST_MAIN's
// `.home` does). clear() empties the storage root and both settings domains between cases, unhooks the local
// case store and frees the clock; the files of the storage root are reached by name.
class TestHome
{
public:
    TestHome();

    QString path() const { return m_dir.path(); }
    // The folder is there and the storage root lies inside it.
    bool isValid() const;

    static void clear();

    static QString path(const QString &name); // a file of the storage root
    static QByteArray bytes(const QString &name);
    static bool put(const QString &name, const QByteArray &data);
    // The storage root's entries, by name.
    static QStringList rootEntries();

private:
    QTemporaryDir m_dir;
};
