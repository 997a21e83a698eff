// Scans and photos of acts: recognition in Russian and Armenian, the formats Qt cannot read itself, and
// images that hold nothing or are no images at all.
#include "ActReader.h"
#include "ActReaderFixtures.h"
#include "ImageFile.h"
#include "OcrEngine.h"
#include "TestMain.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <leptonica/allheaders.h>

using namespace ActReaderFixtures;

namespace {

const QStringList russian = {QStringLiteral("ОПРЕДЕЛЕНИЕ"), QStringLiteral("Дело № А40-12345/2024"),
                             QStringLiteral("г. Москва 12 марта 2024 года"),
                             QStringLiteral("назначить судебное заседание на 15 апреля 2024 года")};
const QStringList armenian = {QStringLiteral("ՎԱՐՉԱԿԱՆ ԴԱՏԱՐԱՆ"),
                              QStringLiteral("Վարչական գործ թիվ ՎԴ/1234/05/24"),
                              QStringLiteral("դատական նիստը նշանակել ապրիլի 15-ին")};

// With no array given, the buffer writes into one of its own, and data() hands that out.
QByteArray encode(const QImage &image, const char *format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

} // namespace

// Pages are drawn from known lines with renderText(), then read back either as files through
// ActReader::text(), which decodes them first, or as images through ActReader::ocr(). Two tests go
// below that: one to OcrEngine for the way pages share the workers, one to ImageFile for the
// scaling of large scans. Recognition is not letter-perfect, so most checks look for a few telling
// words and not for the whole page.
class tst_ActReaderImages : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A failed check returns from this helper only, and the calling test runs on. The recognised
    // text is printed on failure, since it shows what the engine made of the page.
    static void checkRussian(const ActResult &result)
    {
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->message() : QString()));
        QVERIFY2(result.text.contains(QStringLiteral("ОПРЕДЕЛЕНИЕ")), qPrintable(result.text));
        QVERIFY2(result.text.contains(QStringLiteral("12345/2024")), qPrintable(result.text));
        QVERIFY2(result.text.contains(QStringLiteral("Москва")), qPrintable(result.text));
        // Each image's text is followed by a blank line, the last one's too.
        QVERIFY(result.text.endsWith(QStringLiteral("\n\n")));
    }

private Q_SLOTS:
    void recognisedFormats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QImage scan = renderText(russian);
        QTest::newRow("png") << "scan.png" << encode(scan, "PNG");
        QTest::newRow("upper-case JPG") << "SCAN.JPG" << encode(scan, "JPEG");
        QTest::newRow("bmp") << "scan.bmp" << encode(scan, "BMP");
        QTest::newRow("tiff through the engine's own reader") << "scan.tiff" << tiff(scan);
    }
    void recognisedFormats()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        checkRussian(ActReader::text(write(m_dir.path(), name, bytes)));
    }

    // Without the two closing line feeds, splitting must give back the four lines that were drawn,
    // so no line is merged, split or lost.
    void linesJoinedAndFollowedByABlankLine()
    {
        const ActResult result = ActReader::ocr({renderText(russian)});
        checkRussian(result);
        const QStringList lines = result.text.chopped(2).split(u'\n');
        QCOMPARE(lines.size(), russian.size());
        QCOMPARE(lines.first(), QStringLiteral("ОПРЕДЕЛЕНИЕ"));
    }

    // No language is passed: the same call has to cope with Russian and Armenian.
    void armenianScan()
    {
        const ActResult result = ActReader::text(
            write(m_dir.path(), QStringLiteral("hy.png"), encode(renderText(armenian), "PNG")));
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->message() : QString()));
        QVERIFY2(result.text.contains(QStringLiteral("Վարչական")), qPrintable(result.text));
        QVERIFY2(result.text.contains(QStringLiteral("1234/05/24")), qPrintable(result.text));
        QVERIFY2(result.text.contains(QStringLiteral("ապրիլի")), qPrintable(result.text));
    }

    // The blocks follow the order of the list, whichever page is finished first.
    void severalImagesInOrder()
    {
        const ActResult result = ActReader::ocr({renderText(russian), renderText(armenian)});
        QVERIFY(result.ok());
        const QStringList blocks = result.text.split(QStringLiteral("\n\n"));
        QCOMPARE(blocks.size(), 3); // two images, and the empty rest after the last blank line
        QVERIFY(blocks[0].contains(QStringLiteral("ОПРЕДЕЛЕНИЕ")));
        QVERIFY(blocks[1].contains(QStringLiteral("Վարչական")));
        QVERIFY(blocks[2].isEmpty());
    }

    // Pages are made on the workers, side by side: the first page is held until the second has started, which
    // only ends if both are in the making at once, and neither on the calling thread.
    void pagesAreMadeSideBySide()
    {
        // With a single worker the second page could not start while the first is held, and the
        // wait below would run to its end.
        if (OcrEngine::workerLimit() < 2)
            QSKIP("one recogniser at a time on this machine");
        QSemaphore secondStarted;
        // Both flags are written by the workers and read here, so they must be atomic.
        std::atomic<bool> onCaller{false};
        // Starts as true, so the test also fails if the first page is never made.
        std::atomic<bool> held{true};
        const QThread *caller = QThread::currentThread();
        const QList<QImage> pages = {renderText(russian), renderText(armenian)};
        const QList<OcrEngine::Result> results = OcrEngine::recogniseEach(2, [&](qsizetype i) {
            // Once true it stays true, so a later page on a worker cannot hide an earlier one made
            // on the caller.
            onCaller = onCaller || QThread::currentThread() == caller;
            if (i == 1)
                secondStarted.release();
            else
                held = !secondStarted.tryAcquire(1, 60000); // a guard against a hang, never a race window
            return pages[i];
        });
        QVERIFY(!held);
        QVERIFY(!onCaller);
        QCOMPARE(results.size(), 2);
        QVERIFY(results[0].lines.join(u'\n').contains(QStringLiteral("ОПРЕДЕЛЕНИЕ")));
        QVERIFY(results[1].lines.join(u'\n').contains(QStringLiteral("Վարչական")));
    }

    // The ink is carried by transparency alone: every pixel is black, with alpha 255 for grey 0
    // and alpha 0 for white. Dropping the alpha channel without a white background would turn the
    // whole page black.
    void transparentBackgroundReadsAsPaper()
    {
        const QImage text = renderText(russian);
        QImage overlay(text.size(), QImage::Format_ARGB32);
        for (int y = 0; y < text.height(); ++y) {
            for (int x = 0; x < text.width(); ++x) {
                const int grey = qGray(text.pixel(x, y));
                overlay.setPixel(x, y, qRgba(0, 0, 0, 255 - grey)); // black ink, transparent paper
            }
        }
        checkRussian(
            ActReader::text(write(m_dir.path(), QStringLiteral("clear.png"), encode(overlay, "PNG"))));
    }

    void littleOrNoText_data()
    {
        QTest::addColumn<QImage>("image");
        QImage blank(800, 600, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QTest::newRow("blank page") << blank;
        // Six characters are recognised at best, and so little counts as no text.
        QTest::newRow("a few words") << renderText({QStringLiteral("Дело 5")});
        QTest::newRow("tiny image") << QImage(2, 2, QImage::Format_RGB32);
    }
    void littleOrNoText()
    {
        QFETCH(QImage, image);
        const ActResult result = ActReader::ocr({image});
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::noText);
    }

    void engineFailureIsPassedOn()
    {
        // The engine refuses images wider than it can address; that failure reaches the caller as it is.
        QImage strip(40000, 40, QImage::Format_Grayscale8);
        strip.fill(255);
        // The strip is plain white, so noText here would mean that the engine's refusal had been
        // lost on the way.
        const ActResult result = ActReader::ocr({strip});
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::platform);
        QVERIFY(!result.error->message().isEmpty());
    }

    // An empty list is an error as well, so a caller never gets an empty text marked as a success.
    void noImagesIsNoText()
    {
        const ActResult result = ActReader::ocr(QList<QImage>{});
        QCOMPARE(result.error->kind(), ActReaderError::Kind::noText);
    }

    void notImages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QByteArray noise(4000, '\0');
        // The fixed seed gives the same noise on every run.
        QRandomGenerator generator(7);
        for (char &c : noise)
            c = char(generator.bounded(256));
        QTest::newRow("random bytes named png") << "noise.png" << noise;
        QTest::newRow("empty jpeg") << "empty.jpeg" << QByteArray();
        QTest::newRow("text named gif") << "note.gif" << QByteArray("Дело № 5");
        // The length 12 is needed because the bytes begin with zeros, where a plain string would
        // end. The literal is split after \x18 because the f of ftyp would otherwise be read as
        // another hex digit.
        QTest::newRow("heic we cannot decode") << "photo.heic"
                                               << QByteArray("\0\0\0\x18"
                                                             "ftypheic",
                                                             12) +
                                                      noise;
        // The name sends it to the image reader. It is not tried as a PDF, although the bytes are
        // a good one.
        QTest::newRow("PDF named webp") << "act.webp" << pdfWithText({QStringLiteral("Дело")});
        // An empty name tells the test not to write a file at all.
        QTest::newRow("missing file") << "" << QByteArray();
    }
    void notImages()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path =
            name.isEmpty() ? m_dir.filePath(QStringLiteral("gone.png")) : write(m_dir.path(), name, bytes);
        const ActResult result = ActReader::text(path);
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::unreadable);
    }

    // Eight bytes are just the PNG signature. Cutting 20 bytes removes the 12-byte end chunk and a
    // little of the chunk before it. A decoder may still deliver part of the picture, so success
    // is allowed; only another kind of error, or a crash, fails the test.
    void truncatedImageNeverCrashes()
    {
        const QByteArray png = encode(renderText(russian), "PNG");
        for (const qsizetype size : {qsizetype(8), qsizetype(100), png.size() / 2, png.size() - 20}) {
            const ActResult result =
                ActReader::text(write(m_dir.path(), QStringLiteral("cut.png"), png.left(size)));
            if (!result.ok())
                QVERIFY(result.error->kind() == ActReaderError::Kind::unreadable ||
                        result.error->kind() == ActReaderError::Kind::noText);
        }
    }

    void fineScanIsScaledDownForRecognition()
    {
        // An A4 page at 1200 dpi in grey: 139 million pixels, past the cap, read at about 300 dpi instead.
        const QString path = fixturePath(QStringLiteral("scan-1200dpi.png"));
        const std::optional<QImage> image = ImageFile::load(path);
        QVERIFY(image);
        QVERIFY(qint64(image->width()) * image->height() <= ImageFile::recognitionPixels);
        // The lower bound keeps the scaling from going too far: A4 at 300 dpi is about 2480 pixels
        // wide.
        QVERIFY(image->width() > 2000);
        const ActResult result = ActReader::text(path);
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->message() : QString()));
        QVERIFY2(result.text.contains(QStringLiteral("А41-70315/2025")), qPrintable(result.text));
        QVERIFY2(result.text.contains(QStringLiteral("ОПРЕДЕЛЕНИЕ")), qPrintable(result.text));
    }

    void bilevelScanIsScaledWithinTheDecodeBudget()
    {
        // An A4 page at 2400 dpi in black and white: 557 million pixels, 70 MB as stored but 557 MB in grey.
        const int width = 19840, height = 28064;
        PIX *page = pixCreate(width, height, 1);
        QVERIFY(page);
        // With one bit per pixel, set bits are black. The bar covers x from 2000 to 13999 and y
        // from 2000 to 2799, so its centre is near (8000, 2400).
        pixRasterop(page, 2000, 2000, 12000, 800, PIX_SET, nullptr, 0, 0); // a black bar on white
        const QString path = m_dir.filePath(QStringLiteral("fine-scan.tif"));
        // pixWrite() returns 0 on success.
        const bool written = pixWrite(QFile::encodeName(path).constData(), page, IFF_TIFF_G4) == 0;
        // Freed before the check, because a failing QVERIFY returns at once and would leave the
        // page allocated.
        pixDestroy(&page);
        QVERIFY(written);
        // The child may use no more memory than the reader's own budget for decoded pixels, so
        // unpacking the page to grey in one piece would fail there. Width, height and one grey
        // value come back as text.
        const auto answer =
            inChildWithMemoryLimit(int(ImageFile::maxDecodedBytes / (1024 * 1024)), [&]() -> QByteArray {
                const std::optional<QImage> image = ImageFile::load(path);
                // An empty answer does not split into three values, so a failed load is caught by
                // the count below.
                if (!image)
                    return QByteArray();
                // Moves the bar's centre to the scaled size. At an eighth, 2480 by 3508, it would
                // be (1000, 300).
                const QPoint bar(8000 * image->width() / width, 2400 * image->height() / height);
                return QByteArray::number(image->width()) + ' ' + QByteArray::number(image->height()) + ' ' +
                       QByteArray::number(qGray(image->pixel(bar)));
            });
        QVERIFY(answer);
        const QList<QByteArray> values = answer->split(' ');
        QCOMPARE(values.size(), 3);
        QVERIFY(values[0].toLongLong() * values[1].toLongLong() <= ImageFile::recognitionPixels);
        QVERIFY(values[0].toInt() > 2000);
        // The centre of the bar must still be dark, which fails if the scaling loses the bar or
        // swaps black and white.
        QVERIFY(values[2].toInt() < 64);
    }

    void hugeDimensionsAreRefused()
    {
        // A PNG header claiming 100 000 × 100 000 pixels: refused before any pixel memory is taken.
        QByteArray png = encode(QImage(1, 1, QImage::Format_RGB32), "PNG");
        const quint32 side = qToBigEndian<quint32>(100000);
        // In a PNG the signature, the first chunk's length and its type take 16 bytes; width and
        // height follow as big-endian numbers of four bytes each. Replacing four bytes by four
        // leaves the rest in place.
        png.replace(16, 4, reinterpret_cast<const char *>(&side), 4);
        png.replace(20, 4, reinterpret_cast<const char *>(&side), 4);
        const ActResult result = ActReader::text(write(m_dir.path(), QStringLiteral("huge.png"), png));
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::unreadable);
    }
};

PELLANOR_TEST_MAIN(tst_ActReaderImages, .app = TestMain::App::gui)
#include "tst_ActReaderImages.moc"
