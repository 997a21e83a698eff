#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <future>
#include <optional>

// Tinted icons as an earlier run drew them, kept in the cache folder: each icon of a window's first paint
// costs a theme lookup along the whole theme and an SVG parse, which every launch would otherwise repeat. The
// file is stamped with what the pictures were drawn from (the program and the icon themes on disk); a file
// with another stamp, or one that does not read whole, is not taken, and nothing breaks without it.
class IconCache
{
public:
    IconCache(QString file, QByteArray stamp);
    IconCache(const IconCache &) = delete;
    IconCache &operator=(const IconCache &) = delete;

    // The one of this program, in its cache folder, stamped with the icon themes.
    static IconCache &shared();

    // Read from the file on the first call. Main thread only, as the views that draw icons.
    std::optional<QImage> find(const QString &key);
    void insert(const QString &key, const QImage &image);
    // Writes the pictures when some were added since the file was read; false when the write failed.
    bool save();
    // The same on a worker, so that the event loop never waits for the disk.
    void saveInBackground();
    // Waits for a write saveInBackground() started; its result, true when there was none.
    bool waitForSave();

    const QString &file() const { return m_file; }

private:
    void loadOnce();

    const QString m_file;
    const QByteArray m_stamp;
    QHash<QString, QImage> m_images;
    bool m_loaded = false;
    bool m_added = false;
    std::future<bool> m_writing;
};
