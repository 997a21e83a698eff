/*
 * Saves pictures of tinted icons through one IconCache and reads them back through another on the
 * same file, which plays the next run of the program. A picture comes back only when the new cache
 * is given the stamp the file was saved with; the real stamp comes from Icons::stamp() and changes
 * with the icon themes, while the damage and failure tests use fixed ones. Inserted pictures can
 * be found in memory even when save() fails. The tests share one temporary folder, so those that
 * write there each use a file name of their own.
 */
#include "IconCache.h"
#include "Icons.h"
#include "TestMain.h"
#include "TintedIcon.h"
#include "WriteFailure.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the caller.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and took every byte; old content is cut away first. The QFile
// closes on return, so the bytes are there for the next reader.
bool write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// QImage's own comparison takes the format into account but not the pixel ratio. Both pictures are
// therefore brought to one format first, and the ratio is compared by itself.
bool sameImage(const QImage &a, const QImage &b)
{
    return a.devicePixelRatio() == b.devicePixelRatio() &&
           a.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
               b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Tinted icons kept between runs: a picture taken from the file is the one drawn, and a file of other icon
// themes, a damaged one or one that cannot be written costs nothing but the drawing.
class tst_IconCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }

    void keptAsDrawn_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("own drawing") << u"building.columns"_s << 1.0;
        QTest::newRow("own drawing, double density") << u"building.columns"_s << 2.0;
        QTest::newRow("theme icon") << u"calendar"_s << 1.0;
        QTest::newRow("theme icon, double density") << u"magnifyingglass"_s << 2.0;
    }
    void keptAsDrawn()
    {
        QFETCH(QString, symbol);
        QFETCH(qreal, ratio);
        const QString file = m_dir.filePath(u"kept.cache"_s);
        // The data rows share this file name; a file left by the row before could already hold the
        // symbol and fail the first lookup.
        QFile::remove(file);
        const QImage drawn = TintedIcon::pixmap(symbol, QColor(0x2a, 0x6f, 0xdb), 16, ratio).toImage();
        QVERIFY(!drawn.isNull());
        {
            IconCache first(file, Icons::stamp());
            QVERIFY(!first.find(symbol));
            first.insert(symbol, drawn);
            QVERIFY(first.save());
        }
        // The first cache is gone by now, so whatever this one finds can only have come from the
        // file.
        IconCache next(file, Icons::stamp());
        const std::optional<QImage> kept = next.find(symbol);
        QVERIFY(kept);
        QVERIFY(sameImage(*kept, drawn));
        QVERIFY(!next.find(symbol + u".other"_s));
        // Nothing new: the file is not written again.
        const QByteArray before = bytesOf(file);
        // With the file removed, a write would show at once by bringing it back. save() still has
        // to return true, as having nothing to write is a success.
        QVERIFY(QFile::remove(file));
        QVERIFY(next.save());
        QVERIFY(!QFile::exists(file));
        QVERIFY(write(file, before));
    }

    void drawnOnceAndWrittenAfterThePaint()
    {
        // What the views draw goes into the program's cache, and the write after the first paint puts it on
        // disk for the next run, under the drawing's own key.
        IconCache &shared = IconCache::shared();
        QVERIFY(shared.file().startsWith(QDir::homePath()));
        const QColor colour(0xd0, 0x30, 0x30);
        // Empties Qt's pixmap cache in memory, so a picture left there by an earlier drawing
        // cannot answer in place of the code under test.
        QPixmapCache::clear();
        const QImage drawn = TintedIcon::pixmap(u"flag"_s, colour, 20).toImage();
        shared.saveInBackground();
        // The file may be read only after the background write has ended; without the wait the
        // next cache could open it too early.
        QVERIFY(shared.waitForSave());
        IconCache next(shared.file(), Icons::stamp());
        const std::optional<QImage> kept = next.find(TintedIcon::key(u"flag"_s, colour, QSize(20, 20), 1.0));
        QVERIFY(kept);
        QVERIFY(sameImage(*kept, drawn));
        // Taken from the cache again, the picture is the same.
        QPixmapCache::clear();
        QVERIFY(sameImage(TintedIcon::pixmap(u"flag"_s, colour, 20).toImage(), drawn));
    }

    void otherThemesOnDiskTakeNothing()
    {
        // A theme installed where the lookup goes may change what a symbol shows: the kept pictures go.
        const QString file = m_dir.filePath(u"themes.cache"_s);
        const QByteArray before = Icons::stamp();
        // Two stamps taken with nothing changed have to be equal, or the difference found below
        // would prove nothing about the new theme.
        QCOMPARE(Icons::stamp(), before);
        IconCache first(file, before);
        first.insert(u"k"_s, QImage(8, 8, QImage::Format_ARGB32_Premultiplied));
        QVERIFY(first.save());

        // The search paths belong to the whole process. They are put back right after the second
        // stamp, before any check can leave the function early.
        const QStringList paths = QIcon::themeSearchPaths();
        const QString root = m_dir.filePath(u"icons"_s);
        QVERIFY(QDir().mkpath(root + u"/newtheme"_s));
        QVERIFY(write(root + u"/newtheme/index.theme"_s, "[Icon Theme]\nName=New\n"));
        QIcon::setThemeSearchPaths(QStringList{root} + paths);
        const QByteArray after = Icons::stamp();
        QIcon::setThemeSearchPaths(paths);
        QVERIFY(after != before);
        IconCache next(file, after);
        QVERIFY(!next.find(u"k"_s));
        // The old stamp still finds the picture, so it was the stamp that hid it above, and
        // opening the file with another stamp did not destroy it.
        QVERIFY(IconCache(file, before).find(u"k"_s));
    }

    void damagedFileTakesNothing_data()
    {
        // A cut of zero or more keeps that many bytes, a negative one drops bytes from the end,
        // and 0x7fffffff cuts nothing.
        QTest::addColumn<int>("cut");
        // The byte to damage: counted from the start when zero or more, from the end when
        // negative, with -1 for none.
        QTest::addColumn<int>("flip");
        QTest::newRow("empty") << 0 << -1;
        QTest::newRow("cut in the header") << 6 << -1;
        QTest::newRow("cut in the pixels") << -40 << -1;
        QTest::newRow("one byte short") << -1 << -1;
        QTest::newRow("another format") << 0x7fffffff << 5;
        // The pixels take 4 * 16 * 16 = 1024 bytes at the end and 17 more are counted back from
        // them, so the byte changed is at size - 1041.
        QTest::newRow("the width of a picture damaged") << 0x7fffffff << -4 * 16 * 16 - 4 - 8 - 4 - 1;
    }
    void damagedFileTakesNothing()
    {
        QFETCH(int, cut);
        QFETCH(int, flip);
        const QString file = m_dir.filePath(u"damaged.cache"_s);
        const QByteArray stamp = "stamp";
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(10, 200, 30));
        {
            IconCache first(file, stamp);
            first.insert(u"k"_s, image);
            QVERIFY(first.save());
        }
        QByteArray data = bytesOf(file);
        // The picture's pixels alone are 1024 bytes; a smaller file would mean they are stored in
        // another way, and the offsets counted from the end would miss their targets.
        QVERIFY(data.size() > 16 * 16 * 4);
        if (flip != -1) {
            const qsizetype at = flip >= 0 ? flip : data.size() + flip;
            // Turning over a single bit changes the byte whatever it held before.
            data[at] = char(data.at(at) ^ 0x40);
        }
        if (cut != 0x7fffffff)
            data.truncate(cut >= 0 ? cut : data.size() + cut);
        QVERIFY(write(file, data));
        IconCache damaged(file, stamp);
        QVERIFY(!damaged.find(u"k"_s));
        // What is drawn next replaces the file whole.
        damaged.insert(u"n"_s, image);
        QVERIFY(damaged.save());
        IconCache next(file, stamp);
        QVERIFY(next.find(u"n"_s));
        QVERIFY(sameImage(*next.find(u"n"_s), image));
        QVERIFY(!next.find(u"k"_s));
    }

    void failedWriteKeepsTheFile()
    {
        const QString file = m_dir.filePath(u"full.cache"_s);
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        IconCache first(file, "s");
        first.insert(u"old"_s, image);
        QVERIFY(first.save());
        const QByteArray before = bytesOf(file);
        {
            // Writes fail after ten bytes until this object leaves the block, so the unwritable
            // folder further down is tested without its help.
            const WriteFailure full(10);
            IconCache second(file, "s");
            second.insert(u"new"_s, image);
            QVERIFY(!second.save());
            // Still drawn from memory meanwhile.
            QVERIFY(second.find(u"new"_s));
        }
        QCOMPARE(bytesOf(file), before);
        // A cache folder that cannot be made: no picture is lost from this run.
        QVERIFY(write(m_dir.filePath(u"plain"_s), "x"));
        // "plain" is an ordinary file, so no folder can be made beneath it and save() has to fail.
        IconCache nowhere(m_dir.filePath(u"plain/sub/icons.cache"_s), "s");
        nowhere.insert(u"k"_s, image);
        QVERIFY(!nowhere.save());
        QVERIFY(nowhere.find(u"k"_s));
    }

private:
    QTemporaryDir m_dir;
};

PELLANOR_TEST_MAIN(tst_IconCache, .app = TestMain::App::widgets, .home = true)
#include "tst_IconCache.moc"
