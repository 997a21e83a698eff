/*
 * Gets the text of a Word file by running catdoc as a child process and collecting what it prints
 * as UTF-8. read() checks the signature, finds the program, then drains the output in short waits
 * until the process ends or breaks the time or size limit. A file that cannot be opened gives the
 * system's own error; later failures, a missing catdoc among them, come back as unreadable.
 */
#include "DocReader.h"

#include "TextDecoder.h"
#include "WaitLimit.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

QString catdoc()
{
    return QStandardPaths::findExecutable(QStringLiteral("catdoc"));
}

} // namespace

bool DocReader::looksLikeCompoundFile(QByteArrayView head)
{
    return head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

bool DocReader::available()
{
    return !catdoc().isEmpty();
}

ActResult DocReader::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ActResult::failure(ActReaderError::platform(file.errorString()));
    // catdoc prints any other file as if it were text; only a compound document goes to it.
    if (!looksLikeCompoundFile(file.read(8)))
        return ActResult::failure(ActReaderError::unreadable());
    file.close();

    const QString program = catdoc();
    if (program.isEmpty())
        return ActResult::failure(ActReaderError::unreadable());

    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    // An absolute path never starts with "-", so it cannot be taken for an option.
    process.start(program, {QStringLiteral("-w"), QStringLiteral("-d"), QStringLiteral("utf-8"),
                            QFileInfo(path).absoluteFilePath()});
    if (!process.waitForStarted(5000))
        return ActResult::failure(ActReaderError::unreadable());

    const WaitLimit limit(timeLimitMs);
    QByteArray output;
    bool failed = false;
    for (;;) {
        // Sampled before the read, so a process that exits during this pass gets one more pass and
        // its last output is collected.
        const bool running = process.state() != QProcess::NotRunning;
        const int slice = limit.slice(200);
        if (running && !process.waitForReadyRead(slice) && process.state() != QProcess::NotRunning)
            process.waitForFinished(slice); // output closed early: wait for the exit instead of spinning
        output += process.readAllStandardOutput();
        // The time limit counts only if the process was running at the start of the pass; the size
        // limit applies even after it has ended.
        if (output.size() > outputLimit || (running && limit.hasPassed())) {
            failed = true;
            break;
        }
        if (!running)
            break;
    }
    if (failed) {
        process.kill();
        process.waitForFinished(2000);
        return ActResult::failure(ActReaderError::unreadable());
    }
    process.waitForFinished(2000);
    output += process.readAllStandardOutput();
    // After a crash or an error code the output may be cut short, so it is dropped rather than
    // returned as the act.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return ActResult::failure(ActReaderError::unreadable());
    return ActResult::ofText(TextDecoder::utf8Lossy(output));
}
