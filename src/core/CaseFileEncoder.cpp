#include "CaseFileEncoder.h"

#include "RecordCoder.h"

namespace {

// Record equality treats canonically equivalent texts as equal; reusing bytes needs the very same text.
bool identical(const Hearing &a, const Hearing &b)
{
    return a.id == b.id && a.date == b.date && a.hasTime == b.hasTime && a.room == b.room &&
           a.kind == b.kind && a.postponed == b.postponed && a.note == b.note;
}

bool identical(const CaseAttachment &a, const CaseAttachment &b)
{
    return a.id == b.id && a.name == b.name && a.file == b.file && a.link == b.link &&
           a.actType == b.actType && a.actDate == b.actDate && a.added == b.added;
}

template <typename T> bool identicalLists(const QList<T> &a, const QList<T> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!identical(a.at(i), b.at(i)))
            return false;
    return true;
}

} // namespace

bool CaseFileEncoder::identical(const CourtCase &a, const CourtCase &b)
{
    return a.id == b.id && a.number == b.number && a.court == b.court && a.title == b.title &&
           a.judge == b.judge && a.plaintiff == b.plaintiff && a.defendant == b.defendant &&
           a.others == b.others && a.notes == b.notes && identicalLists(a.hearings, b.hearings) &&
           identicalLists(a.attachments, b.attachments) && a.archived == b.archived &&
           a.created == b.created && a.updated == b.updated;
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
    if (cases.isEmpty()) {
        m_cache.clear();
        return out.write("[]\n", 3) == 3;
    }
    // Gathered into blocks of about a megabyte: the whole file is never copied once more in memory, and the
    // system sees a few large writes rather than thousands of small ones.
    constexpr qsizetype blockSize = 1 << 20;
    QByteArray block;
    block.reserve(blockSize + 4096);
    bool ok = true;
    auto put = [&](const QByteArray &bytes) {
        block.append(bytes);
        if (block.size() >= blockSize) {
            ok = ok && out.write(block) == block.size();
            block.resize(0);
        }
    };
    block.append("[\n");
    qsizetype distinct = 0;
    for (qsizetype i = 0; ok && i < cases.size(); ++i) {
        const CourtCase &c = cases.at(i);
        if (i > 0)
            block.append(",\n");
        Entry &e = m_cache[c.id];
        if (e.pass == m_pass) {
            // The same id again in this list: reuse only if it is the very same case.
            put(identical(e.value, c) ? e.bytes : encodeElement(c));
            continue;
        }
        if (e.pass == 0 || !identical(e.value, c)) {
            e.value = c;
            e.bytes = encodeElement(c);
        }
        e.pass = m_pass;
        ++distinct;
        put(e.bytes);
    }
    block.append("\n]\n");
    ok = ok && out.write(block) == block.size();
    if (!ok || m_cache.size() > distinct)
        m_cache.removeIf([this](const QHash<QUuid, Entry>::iterator &it) { return it->pass != m_pass; });
    return ok;
}
