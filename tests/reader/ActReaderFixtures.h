#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Real files for the reader's tests, made by the tests themselves: PDFs through Qt's PDF writer, scans by
// painting text with a real font, archives through libzip, a minimal Word 97 compound file, an uncompressed
// TIFF.
namespace ActReaderFixtures {

QString fixturePath(const QString &name);
QByteArray fixture(const QString &name);
QString write(const QString &folder, const QString &name, const QByteArray &bytes);

// One text line per entry, black on white, large enough to read back.
QImage renderText(const QStringList &lines, int pixelSize = 34, int width = 1600);

QByteArray pdfWithText(const QStringList &pages, int pointSize = 11);
QByteArray pdfOfImages(const QList<QImage> &pages);

using Entries = QList<QPair<QString, QByteArray>>;
// A ZIP archive of the entries in order, the first one stored (as OpenDocument wants its "mimetype").
QByteArray zipArchive(const Entries &entries, bool storeFirst = false);
// The same archive with every entry's recorded uncompressed size overwritten: a header that lies.
QByteArray withDeclaredSizes(QByteArray zip, quint32 size);

QByteArray docx(const QString &bodyXml);
QByteArray odt(const QString &bodyXml);

// A Word 97 file holding `text` (paragraphs separated by "\r") the way the simplest Word files keep it.
QByteArray word97(const QString &text);

QByteArray tiff(const QImage &image);

// Runs `work` in a child process whose address space may grow by at most `megabytes` beyond the test's own;
// its answer, or nothing when the child ran out of memory or crashed.
std::optional<QByteArray> inChildWithMemoryLimit(int megabytes, const std::function<QByteArray()> &work);

// A PDF whose pages are, in order, typed text (a non-empty string) or a scan (the image at the same index).
QByteArray mixedPdf(const QStringList &typed, const QList<QImage> &scans);

} // namespace ActReaderFixtures
