#include "TestMain.h"

#include "MappedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// A file's bytes for the case file reader, mapped under a read lease or read into memory, on real files.
class tst_MappedFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    static constexpr size_t padding = 64;

    QString write(const QByteArray &data)
    {
        const QString path = m_dir.filePath(u"file.json"_s);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
            return {};
        return path;
    }

    static void compare(const MappedFile &bytes, const QByteArray &data)
    {
        QVERIFY(bytes.ok());
        QCOMPARE(bytes.size(), size_t(data.size()));
        QVERIFY(bytes.capacity() >= bytes.size() + padding);
        QCOMPARE(QByteArray(bytes.data(), qsizetype(bytes.size())), data);
        // The room after the end reads as zeros.
        for (size_t i = bytes.size(); i < bytes.size() + padding; ++i)
            QCOMPARE(bytes.data()[i], '\0');
    }

    // Whether the system lists a lease on the file being broken: a writer is waiting for it.
    static bool leaseBreaking(const QString &path)
    {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return false;
        QFile locks(u"/proc/locks"_s);
        if (!locks.open(QIODevice::ReadOnly))
            return false;
        const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino)) + ' ';
        for (const QByteArray &line : locks.readAll().split('\n'))
            if (line.contains("LEASE") && line.contains("BREAKING") && line.contains(inode))
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void sameBytesEitherWay_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("mappable");
        const auto page = qsizetype(sysconf(_SC_PAGESIZE));
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("small") << R"([{"id": "x"}])"_ba << true;
        QTest::newRow("a page exactly") << QByteArray(page, 'a') << true;
        QTest::newRow("padding past a page") << QByteArray(page - 10, 'b') << true;
        QTest::newRow("many pages") << QByteArray(50 * page + 123, 'c') << true;
    }
    void sameBytesEitherWay()
    {
        QFETCH(QByteArray, data);
        const QString path = write(data);
        QVERIFY(!path.isEmpty());
        {
            const MappedFile read(path, padding, MappedFile::Mode::readOnly);
            QVERIFY(!read.mapped());
            compare(read, data);
        }
        const MappedFile any(path, padding);
        compare(any, data);
    }

    void missingFile()
    {
        for (MappedFile::Mode mode : {MappedFile::Mode::any, MappedFile::Mode::readOnly})
            QVERIFY(!MappedFile(m_dir.filePath(u"missing.json"_s), padding, mode).ok());
    }

    // Open for writing elsewhere, a file cannot be leased: it is read instead.
    void readWhileOpenForWriting()
    {
        const QByteArray data(10000, 'w');
        const QString path = write(data);
        QFile writer(path);
        QVERIFY(writer.open(QIODevice::ReadWrite));
        const MappedFile bytes(path, padding);
        QVERIFY(!bytes.mapped());
        compare(bytes, data);
    }

    // Cutting a mapped file short under the reader would end the process: the one who cuts waits until the
    // bytes are let go.
    void truncationWaitsForTheReader()
    {
        const QByteArray data(100000, 't');
        const QString path = write(data);
        auto bytes = std::make_unique<MappedFile>(path, padding);
        if (!bytes->mapped())
            QSKIP("no lease on this file system: the file is read, not mapped");
        std::atomic<bool> cut{false};
        std::unique_ptr<QThread> cutter(
            QThread::create([&] { cut = ::truncate(QFile::encodeName(path).constData(), 0) == 0; }));
        cutter->start();
        QTRY_VERIFY(leaseBreaking(path));
        QVERIFY(!cut);
        compare(*bytes, data); // every page still there
        bytes.reset();
        QVERIFY(cutter->wait());
        QVERIFY(cut);
        QCOMPARE(QFileInfo(path).size(), 0);
    }
};

PELLANOR_TEST_MAIN(tst_MappedFile)
#include "tst_MappedFile.moc"
