#include "CaseFileEncoder.h"

#include "RecordCoder.h"
#include "RecordFields.h"

#include <sys/stat.h>
#include <utility>

namespace {

qint64 modifiedNs(const struct stat &st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

bool CaseFileEncoder::identical(const CourtCase &a, const CourtCase &b)
{
    // Record equality treats canonically equivalent texts as equal; reusing bytes needs the very same text.
    return RecordFields::same<RecordFields::exact>(a, b);
}

QByteArray CaseFileEncoder::encodeElement(const CourtCase &c)
{
    // Written inside an array so that the indentation is that of the file; then "[\n" and "\n]\n" come off.
    JsonWriter w(JsonWriter::Style::Pretty, 2048);
    w.beginArray();
    RecordCoder::write(w, c);
    w.endArray();
    QByteArray out = w.take();
    return out.mid(2, out.size() - 5);
}

bool CaseFileEncoder::write(const QList<CourtCase> &cases, QIODevice &out)
{
    ++m_pass;
    // Copy only from the very file written last, as it was left (it is open only once that write landed): a
    // file changed in place since makes every case encoded afresh.
    if (m_last.isOpen()) {
        struct stat st;
        if (::fstat(m_last.handle(), &st) != 0 || qint64(st.st_size) != m_lastSize ||
            modifiedNs(st) != m_lastModified)
            m_last.close();
    }
    m_pendingLanding = true;
    m_written = 0;
    if (cases.isEmpty()) {
        m_cache.clear();
        m_last.close();
        m_written = 3;
        return out.write("[]\n", 3) == 3;
    }
    // Gathered into blocks of about a megabyte: the whole file is never copied once more in memory, and the
    // system sees a few large writes rather than thousands of small ones.
    constexpr qsizetype blockSize = 1 << 20;
    QByteArray block;
    block.reserve(blockSize + 4096);
    bool ok = true;
    const auto flushFull = [&] {
        if (block.size() >= blockSize) {
            ok = ok && out.write(block) == block.size();
            m_written += block.size();
            block.resize(0);
        }
    };
    const auto at = [&] { return m_written + block.size(); };
    block.append("[\n");
    qsizetype distinct = 0;
    for (qsizetype i = 0; ok && i < cases.size(); ++i) {
        const CourtCase &c = cases.at(i);
        if (i > 0)
            block.append(",\n");
        Entry &e = m_cache[c.id];
        if (e.pass == m_pass) {
            // The same id again in this list: its offset is already this file's.
            block.append(encodeElement(c));
            flushFull();
            continue;
        }
        const qint64 offset = at();
        const bool same = e.pass != 0 && identical(e.value, c);
        if (!same || e.offset < 0 || !m_last.isOpen() || !copyLast(e, block)) {
            if (!same)
                e.value = c;
            const QByteArray bytes = encodeElement(c);
            e.check = qHash(bytes);
            block.append(bytes);
        }
        e.offset = offset;
        e.size = at() - offset;
        e.pass = m_pass;
        ++distinct;
        flushFull();
    }
    block.append("\n]\n");
    ok = ok && out.write(block) == block.size();
    m_written += block.size();
    m_last.close();
    m_window = QByteArray();
    if (!ok || m_cache.size() > distinct)
        m_cache.removeIf([this](const QHash<QUuid, Entry>::iterator &it) { return it->pass != m_pass; });
    return ok;
}

void CaseFileEncoder::landed(const QString &path)
{
    if (!std::exchange(m_pendingLanding, false))
        return;
    m_last.setFileName(path);
    struct stat st;
    if (!m_last.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || ::fstat(m_last.handle(), &st) != 0 ||
        qint64(st.st_size) != m_written) {
        m_last.close();
        return;
    }
    m_lastSize = qint64(st.st_size);
    m_lastModified = modifiedNs(st);
}

bool CaseFileEncoder::copyLast(const Entry &e, QByteArray &to)
{
    const qint64 offset = e.offset;
    const qint64 size = e.size;
    if (offset < 0 || size < 2 || offset + size > m_lastSize)
        return false;
    if (offset < m_windowAt || offset + size > m_windowAt + m_window.size()) {
        constexpr qint64 windowSize = 1 << 20;
        m_windowAt = offset;
        m_window.resize(qsizetype(qMax(size, qMin(windowSize, m_lastSize - offset))));
        if (!m_last.seek(offset) || m_last.read(m_window.data(), m_window.size()) != m_window.size()) {
            m_window.clear();
            return false;
        }
    }
    const QByteArrayView bytes =
        QByteArrayView(m_window).sliced(qsizetype(offset - m_windowAt), qsizetype(size));
    if (qHash(bytes) != e.check)
        return false;
    to.append(bytes);
    return true;
}
