#include "CaseFileRead.h"

#include "CaseListReader.h"
#include "MappedFile.h"
#include "RecordCoder.h"

#include <QThreadPool>
#include <sys/resource.h>

void CaseFileRead::yieldToInterface()
{
    setpriority(PRIO_PROCESS, 0, 4); // on Linux this thread only
}

CaseFileRead CaseFileRead::of(const QString &path)
{
    CaseFileRead loaded;
    // The file's cached pages themselves where that is safe: nothing is copied, and the reading threads
    // take in the pages each its own. The cases keep copies of their texts, none points into the bytes.
    auto bytes = std::make_shared<MappedFile>(path, CaseListReader::padding);
    if (bytes->ok()) {
        loaded.state = FileStore::ReadState::ok;
        loaded.cases = RecordCoder::decodeCases(bytes->data(), bytes->size(), bytes->capacity());
        // A mapping goes at once, and its lease with it (a fraction of a millisecond for a long file); bytes
        // read into memory of their own take milliseconds to give back: not before the list is handed over.
        if (!bytes->mapped())
            QThreadPool::globalInstance()->start([bytes = std::move(bytes)]() mutable { bytes.reset(); });
        return loaded;
    }
    // Missing or unreadable: told apart the usual way.
    FileStore::ReadResult read = FileStore::read(path);
    loaded.state = read.state;
    if (read.state == FileStore::ReadState::ok) {
        read.data.reserve(read.data.size() + qsizetype(CaseListReader::padding)); // read in place
        loaded.cases = RecordCoder::decodeCases(read.data);
        read.data.clear(); // the bytes go before the list is handed over
    }
    return loaded;
}
