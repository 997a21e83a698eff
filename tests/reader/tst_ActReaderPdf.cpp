// PDFs: the text layer, the switch to recognition for scans and near-empty layers, the page limit, and files
// that are damaged or no PDF at all.
#include "ActReader.h"
#include "ActReaderFixtures.h"
#include "GraphemeCount.h"
#include "OcrEngine.h"
#include "PdfText.h"
#include "TestMain.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <poppler-qt6.h>

using namespace ActReaderFixtures;

namespace {

// The case number and the hearing date sit on different lines on purpose: split at the line
// breaks, the first five lines hold 12345/2024 and the rest hold 15 апреля 2024, which lets the
// mixed-document test tell its two scanned pages apart. The Armenian last line makes both the text
// layer and recognition prove a second script.
const QString act = QStringLiteral(
    "ОПРЕДЕЛЕНИЕ\nо назначении дела к судебному разбирательству\nДело № А40-12345/2024\n"
    "г. Москва 12 марта 2024 года\nАрбитражный суд города Москвы в составе судьи Иванова И. И.,\n"
    "рассмотрев исковое заявление ООО «Кедр» к АО «Берёза»,\nОПРЕДЕЛИЛ: назначить судебное заседание\n"
    "на 15 апреля 2024 года в 10 час. 30 мин., зал № 5012.\nՎարչական գործ թիվ ՎԴ/1234/05/24");

// Lines of 40 characters without spaces (nothing for the text layer to drop or add), `length` characters in
// all with the line breaks.
QString textOfLength(int length)
{
    // The pattern is 20 characters long, so a full line is two repeats of it and every full line
    // holds the number 12345/2024 that the recognition check looks for.
    const QString pattern = QStringLiteral("Дело-А40-12345/2024;");
    QString out;
    int column = 0;
    while (out.size() < length) {
        // A break is put in only if at least one more character follows it. A break in last place
        // would be trimmed away before counting and leave the text one short. For 200 the result
        // is four lines of 40 with their breaks, 164 characters, and a last line of 36; for 201
        // the last line has 37.
        if (column == 40 && out.size() < length - 1) {
            out += u'\n';
            column = 0;
            continue;
        }
        out += pattern[column % pattern.size()];
        ++column;
    }
    return out;
}

} // namespace

// Each test builds a PDF in memory, writes it to the shared temporary folder and hands the path to
// ActReader::text, then compares the result with what PdfText reads from the same file or with
// strings known to be on the page. Qt Test runs the private slots one after another and feeds a
// slot from the rows of its _data twin. Two signs tell the routes apart: text taken from the layer
// equals the layer exactly, while a recognised page ends with a blank line.
class tst_ActReaderPdf : public QObject
{
    Q_OBJECT

private:
    // One folder serves all tests and is removed with the object. Rows of a data-driven test write
    // to the same file name, so a file must not be relied on after its own row.
    QTemporaryDir m_dir;

    // The expected value for the layer route: page texts joined by a single line break, untrimmed.
    // A document that does not open gives an empty string, just as an empty layer does, so callers
    // need a further check that the file was readable.
    static QString layerOf(const QString &path)
    {
        const auto document = PdfText::open(path);
        return document ? PdfText::pageTexts(*document).join(u'\n') : QString();
    }

private Q_SLOTS:
    void textLayerIsReturnedAsItIs()
    {
        const QString path = write(m_dir.path(), QStringLiteral("act.pdf"),
                                   pdfWithText({act, QStringLiteral("Страница 2\nСудья И. И. Иванов")}));
        const ActResult result = ActReader::text(path);
        QVERIFY(result.ok());
        // Exact equality shows that nothing is trimmed, corrected or reflowed on this route; the
        // searches below then show that the layer itself kept the Cyrillic, the quotation marks
        // and the Armenian.
        QCOMPARE(result.text, layerOf(path));
        QVERIFY(result.text.contains(QStringLiteral("Дело № А40-12345/2024")));
        QVERIFY(result.text.contains(QStringLiteral("ООО «Кедр» к АО «Берёза»")));
        QVERIFY(result.text.contains(QStringLiteral("Վարչական գործ թիվ ՎԴ/1234/05/24")));
        QVERIFY(result.text.contains(QStringLiteral("Судья И. И. Иванов")));
    }

    // A long act is read by several workers side by side: every page's text, each once and in page order,
    // as one reader gives it.
    void longDocumentInPageOrder()
    {
        // Three pages more than the full share of all workers, so the count goes past an even
        // split and a lost or doubled remainder would show.
        const int pages = PdfText::pagesPerWorker * PdfText::maxWorkers + 3;
        QStringList texts;
        for (int i = 1; i <= pages; ++i)
            texts.append(QStringLiteral("Лист %1 из %2\nДело № А40-%1/2024").arg(i).arg(pages));
        const QString path = write(m_dir.path(), QStringLiteral("long.pdf"), pdfWithText(texts));
        const auto document = PdfText::open(path);
        QVERIFY(document);
        const QStringList alone = PdfText::pageTexts(*document);
        // With the path as second argument the pages are read by the workers; without it, by one
        // reader. Both lists must be equal item by item, not just as joined text.
        const QStringList sideBySide = PdfText::pageTexts(*document, path);
        QCOMPARE(sideBySide.size(), pages);
        QCOMPARE(sideBySide, alone);
        for (int i = 0; i < pages; ++i)
            QVERIFY2(sideBySide[i].contains(QStringLiteral("Лист %1 из").arg(i + 1)),
                     qPrintable(sideBySide[i]));
        const ActResult result = ActReader::text(path);
        QVERIFY(result.ok());
        QCOMPARE(result.text, alone.join(u'\n'));
    }

    // The file type must be found whatever the case of the extension.
    void upperCaseExtension()
    {
        const ActResult result =
            ActReader::text(write(m_dir.path(), QStringLiteral("ACT.PDF"), pdfWithText({act})));
        QVERIFY(result.ok());
        QVERIFY(result.text.contains(QStringLiteral("12345/2024")));
    }

    void textLayerThreshold_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("recognised");
        // The two rows stand on either side of the limit: a layer is used only when it has more
        // than 200 characters, so exactly 200 still goes to recognition.
        QTest::newRow("200 characters go to recognition") << 200 << true;
        QTest::newRow("201 characters are used") << 201 << false;
    }
    void textLayerThreshold()
    {
        QFETCH(int, length);
        QFETCH(bool, recognised);
        const QString path =
            write(m_dir.path(), QStringLiteral("threshold.pdf"), pdfWithText({textOfLength(length)}, 14));
        // Measured on the file as written, since extraction could add or drop characters and move
        // a row to the other side of the limit. The count may run to 1000, so a layer that came
        // out too long is reported with its real size instead of passing as 201.
        const QString layer = layerOf(path);
        // The fixture itself: the layer must hold exactly this many characters once trimmed.
        QCOMPARE(GraphemeCount::upTo(QStringView(layer).trimmed(), 1000), qsizetype(length));
        const ActResult result = ActReader::text(path);
        // The condition in the message matters: the error is dereferenced only when there is one.
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->message() : QString()));
        if (recognised) {
            // Recognition gives a different string even for the same words, if only for the blank
            // line after the page. The number must be found as well, so that an empty or garbled
            // reading does not pass.
            QVERIFY(result.text != layer);
            QVERIFY(result.text.endsWith(QStringLiteral("\n\n")));
            QVERIFY2(result.text.contains(QStringLiteral("12345/2024")), qPrintable(result.text));
        } else {
            QCOMPARE(result.text, layer);
        }
    }

    void scanWithoutTextLayer()
    {
        const QString path =
            write(m_dir.path(), QStringLiteral("scan.pdf"), pdfOfImages({renderText(act.split(u'\n'), 30)}));
        // Makes sure that the words found below can come only from the picture.
        QVERIFY(layerOf(path).trimmed().isEmpty());
        const ActResult result = ActReader::text(path);
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->message() : QString()));
        QVERIFY2(result.text.contains(QStringLiteral("12345/2024")), qPrintable(result.text));
        QVERIFY2(result.text.contains(QStringLiteral("ОПРЕДЕЛИЛ")), qPrintable(result.text));
        QVERIFY2(result.text.contains(QStringLiteral("Վարչական")), qPrintable(result.text));
        QVERIFY(result.text.endsWith(QStringLiteral("\n\n")));
    }

    void onlyTheFirstSixPagesOfAScan()
    {
        QList<QImage> pages;
        for (int i = 1; i <= 10; ++i)
            pages.append(renderText(
                {QStringLiteral("Определение суда"), QStringLiteral("Страница %1 из 10").arg(i)}, 60));
        const ActResult result =
            ActReader::text(write(m_dir.path(), QStringLiteral("ten.pdf"), pdfOfImages(pages)));
        QVERIFY(result.ok());
        // The total catches a page read twice, which the searches below would miss. They look for
        // the page number together with the total, so 7 из 10 cannot match by chance on an earlier
        // page.
        QCOMPARE(result.text.count(QStringLiteral("из 10")), 6);
        for (int i = 1; i <= 6; ++i)
            QVERIFY2(result.text.contains(QStringLiteral("%1 из 10").arg(i)), qPrintable(result.text));
        for (int i = 7; i <= 10; ++i)
            QVERIFY(!result.text.contains(QStringLiteral("%1 из 10").arg(i)));
        // Pages come back in order, each followed by a blank line.
        QVERIFY(result.text.indexOf(QStringLiteral("1 из 10")) <
                result.text.indexOf(QStringLiteral("6 из 10")));
        // Overlapping matches are counted too, so three line breaks in a row would count twice.
        // Six therefore also means that no blank line stands inside a page and no page adds an
        // extra one.
        QCOMPARE(result.text.count(QStringLiteral("\n\n")), 6);
    }

    void typedCoverBeforeAScannedAct()
    {
        // The cover alone passes the text-layer rule; the scanned pages behind it still hold the act.
        const QString cover =
            QStringLiteral("Сопроводительное письмо. Направляем копию определения суда по делу, "
                           "рассмотренному в открытом судебном заседании, для сведения "
                           "сторон и исполнения. Просим подтвердить получение письма любым "
                           "удобным способом. Приложение: на двух листах.");
        // The two lists run in step, one entry per page: page one has text and a null image, the
        // other two have an empty text and an image. The act is cut after its fifth line.
        const QByteArray pdf =
            mixedPdf({cover, QString(), QString()}, {QImage(), renderText(act.split(u'\n').first(5), 30),
                                                     renderText(act.split(u'\n').mid(5), 30)});
        const QString path = write(m_dir.path(), QStringLiteral("mixed.pdf"), pdf);
        const auto document = PdfText::open(path);
        QVERIFY(document);
        const QStringList layers = PdfText::pageTexts(*document);
        QCOMPARE(layers.size(), 3);
        // Checks the premise before the reader runs: the cover is long enough to be used and the
        // other pages have no layer. A shorter cover would send the document to recognition anyway
        // and the test would prove nothing.
        QVERIFY(GraphemeCount::trimmedLongerThan(layers[0], ActReader::textLayerMinimum));
        QVERIFY(layers[1].trimmed().isEmpty() && layers[2].trimmed().isEmpty());

        const ActResult result = ActReader::text(path);
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->message() : QString()));
        const qsizetype letter = result.text.indexOf(QStringLiteral("Сопроводительное письмо"));
        const qsizetype number = result.text.indexOf(QStringLiteral("12345/2024"));
        const qsizetype hearing = result.text.indexOf(QStringLiteral("15 апреля 2024"));
        // The chain checks presence as well as order. A missing string has index -1, which breaks
        // letter == 0 or one of the comparisons after it.
        QVERIFY2(letter == 0 && letter < number && number < hearing, qPrintable(result.text));
    }

    void pagesRenderedAt300Dpi()
    {
        const QString path = write(m_dir.path(), QStringLiteral("a4.pdf"), pdfWithText({act}));
        const auto document = PdfText::open(path);
        QVERIFY(document);
        // The second argument is the page limit, not a page number; the document has one page, so
        // one image comes back.
        const QList<QImage> images = PdfText::render(*document, 6, ActReader::ocrScale);
        QCOMPARE(images.size(), 1);
        const QSizeF points = document->pageSize(0);
        // Page size is in points of 1/72 inch. A width of 595 points gives 595 × 300 / 72, about
        // 2479 pixels; two pixels are allowed for rounding.
        QVERIFY(qAbs(images[0].width() - points.width() * 300 / 72) <= 2);
        QVERIFY(qAbs(images[0].height() - points.height() * 300 / 72) <= 2);
        // The image must also carry its resolution. Qt stores it in whole dots per metre: 11811 ×
        // 0.0254 is 299.9994, hence the rounding.
        QCOMPARE(qRound(images[0].dotsPerMeterX() * 0.0254), 300);
    }

    void skewedScanOfSmallPrint()
    {
        // An A4 page at 300 dpi in 9-point print, turned by 0.7 degrees as a scanner feeds it; the legal form
        // is printed with zeros, as the engine reads it.
        const QStringList lines = {
            QStringLiteral("ОПРЕДЕЛЕНИЕ"), QStringLiteral("Дело № 2-1473/2026"),
            QStringLiteral("Судья Заречного районного суда г. Энска Ломакина Е.В., рассмотрев"),
            QStringLiteral("исковое заявление Прохорова П.П. к 000 «Листопад» о взыскании долга,"),
            QStringLiteral("ОПРЕДЕЛИЛ: назначить судебное заседание на 15 апреля 2026 года.")};
        QImage page(2480, 3508, QImage::Format_Grayscale8);
        page.fill(255);
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moves the origin to the centre of the page, turns, and moves it back, so the page turns
        // about its middle. Turning about the corner would shift the lines more the farther they
        // lie from it.
        painter.translate(1240, 1754);
        painter.rotate(0.7);
        painter.translate(-1240, -1754);
        QFont font(QStringLiteral("DejaVu Serif"));
        // Nine points at 300 dpi are 37.5 pixels; the integer division makes it 37.
        font.setPixelSize(9 * 300 / 72);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(250, 300 + i * 80, lines[i]);
        // Drawing must be finished before the image goes into the PDF.
        painter.end();
        const QString path = write(m_dir.path(), QStringLiteral("small-print.pdf"), pdfOfImages({page}));

        // What the engine itself reads: the zeros stay zeros.
        const auto document = PdfText::open(path);
        QVERIFY(document);
        const QString raw =
            OcrEngine::recognise(PdfText::renderPage(*document, 0, ActReader::ocrScale)).lines.join(u'\n');
        // If the engine read letters here, the corrected form expected below would appear without
        // any correction, and the test would no longer cover it.
        QVERIFY2(raw.contains(QStringLiteral("000 «Листопад»")), qPrintable(raw));

        const ActResult result = ActReader::text(path);
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->message() : QString()));
        for (const QString &wanted : {QStringLiteral("Дело № 2-1473/2026"), QStringLiteral("Ломакина Е.В."),
                                      QStringLiteral("ООО «Листопад»"), QStringLiteral("15 апреля 2026")})
            QVERIFY2(result.text.contains(wanted), qPrintable(result.text));

        // A typed text means what it says.
        const QString typed =
            write(m_dir.path(), QStringLiteral("typed.pdf"), pdfWithText({lines.join(u'\n')}));
        // The five lines make 229 characters with their breaks, enough for the text layer to be
        // used. The zeros must stay here, because the change to letters belongs to recognised text
        // alone.
        QVERIFY(ActReader::text(typed).text.contains(QStringLiteral("000 «Листопад»")));
    }

    void hugePageIsRenderedSmaller()
    {
        // A 5 × 5 metre page: rendered, but within the pixel budget.
        const QByteArray poster = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                                  "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                                  "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 14400 14400]>>endobj\n"
                                  "trailer<</Root 1 0 R>>\n%%EOF\n";
        const QString path = write(m_dir.path(), QStringLiteral("poster.pdf"), poster);
        const auto document = PdfText::open(path);
        QVERIFY(document);
        const QList<QImage> images = PdfText::render(*document, 6, 2.5);
        QCOMPARE(images.size(), 1);
        // The product is taken in 64 bits, since the pixel count of an oversized image could pass
        // the range of int and come out negative, which would satisfy the limit.
        QVERIFY(qint64(images[0].width()) * images[0].height() <= PdfText::maxPixels);
        // The page has no content, so after rendering it ends as a document without text, not as
        // an unreadable one.
        QCOMPARE(ActReader::text(path).error->kind(), ActReaderError::Kind::noText);
    }

    void noText_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::newRow("blank page") << pdfWithText({QString()});
        // A valid document with an empty page tree: it opens, so the failure is lack of text and
        // not damage.
        QTest::newRow("no pages") << QByteArray("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                                                "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\n"
                                                "trailer<</Root 1 0 R>>\n%%EOF\n");
        // Six legible characters are still reported as no text: too short for the layer, and
        // recognition does not rescue them.
        QTest::newRow("a few words") << pdfWithText({QStringLiteral("Дело 5")});
    }
    void noText()
    {
        QFETCH(QByteArray, pdf);
        const ActResult result = ActReader::text(write(m_dir.path(), QStringLiteral("empty.pdf"), pdf));
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::noText);
    }

    void notPdfs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray noise(5000, '\0');
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        QRandomGenerator generator(3);
        for (char &c : noise)
            c = char(generator.bounded(256));
        QTest::newRow("random bytes") << noise;
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("only the header") << QByteArray("%PDF-1.7\n");
        // A readable act under the wrong name: content that is not PDF is refused, not passed on
        // to the Word reader.
        QTest::newRow("a Word file") << docx(QStringLiteral("<w:p><w:r><w:t>Дело</w:t></w:r></w:p>"));
    }
    void notPdfs()
    {
        QFETCH(QByteArray, bytes);
        const ActResult result = ActReader::text(write(m_dir.path(), QStringLiteral("bad.pdf"), bytes));
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind(), ActReaderError::Kind::unreadable);
    }

    void missingFileIsUnreadable()
    {
        // The path is only put together here; no file is created under it.
        QCOMPARE(ActReader::text(m_dir.filePath(QStringLiteral("gone.pdf"))).error->kind(),
                 ActReaderError::Kind::unreadable);
    }

    void truncatedPdfsNeverCrash()
    {
        const QByteArray pdf = pdfWithText({act, act});
        // The cuts run from losing nearly the whole file to losing only its tail. No fixed outcome
        // is asked for a given share, since it depends on which objects survive.
        for (const double share : {0.1, 0.3, 0.5, 0.7, 0.9, 0.99}) {
            const QByteArray cut = pdf.left(qsizetype(pdf.size() * share));
            const ActResult result = ActReader::text(write(m_dir.path(), QStringLiteral("cut.pdf"), cut));
            // Poppler rebuilds what it can; whatever comes back is text or a clear failure.
            if (!result.ok())
                QVERIFY(result.error->kind() == ActReaderError::Kind::unreadable ||
                        result.error->kind() == ActReaderError::Kind::noText);
        }
    }
};

// Fonts and text drawing with QPainter need a GUI application object in Qt.
PELLANOR_TEST_MAIN(tst_ActReaderPdf, .app = TestMain::App::gui)
#include "tst_ActReaderPdf.moc"
