#include "ServerCaseList.h"

#include "CloudClient.h"
#include "RecordCoder.h"

#include <QCryptographicHash>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace {
std::atomic<int> g_decoded{0};
} // namespace

int ServerCaseList::decoded()
{
    return g_decoded;
}

CloudResult<ServerCaseList::Answer> ServerCaseList::readHere(const QByteArray &bytes, const QByteArray &known)
{
    Answer answer;
    answer.digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    if (!known.isEmpty() && answer.digest == known) {
        answer.unchanged = true;
        return answer;
    }
    // {"cases": [...]}; one bad record fails the whole answer.
    ++g_decoded;
    JsonReader reader;
    const QJsonValue top = RecordCoder::parse(reader, bytes);
    if (!reader.failed()) {
        const QJsonObject object = top.toObject();
        if (!top.isObject() || !object.contains("cases"_L1))
            reader.fail(u"the answer has no \"cases\""_s);
        else
            answer.cases = RecordCoder::readCases(reader, object.value("cases"_L1));
    }
    if (reader.failed())
        return CloudError::decoding(reader.error());
    return answer;
}

// The work is handed over as a future made beforehand: GCC 12 destroys temporaries of a co_await expression
// twice. The list comes back through a holder of our own, not the future's results: those are freed with the
// future's watcher, on the main thread, and freeing a large list there costs as much as decoding it.
QCoro::Task<CloudResult<ServerCaseList::Answer>> ServerCaseList::read(QByteArray bytes, QByteArray known)
{
    const auto holder = std::make_shared<CloudResult<Answer>>();
    QFuture<void> reading = QtConcurrent::run([holder, bytes, known] { *holder = readHere(bytes, known); });
    co_await reading;
    co_return std::move(*holder);
}

void ServerCaseList::dispose(QList<CourtCase> cases)
{
    // The last reference goes with the task, which the pool deletes on its own thread.
    QThreadPool::globalInstance()->start([kept = std::move(cases)] { Q_UNUSED(kept); });
}

QCoro::Task<CloudResult<ServerCaseList::Answer>> ServerCaseList::fetch(std::shared_ptr<CloudClient> client,
                                                                       QByteArray known)
{
    CloudResult<QByteArray> r = co_await client->request(u"GET"_s, u"api/cases"_s, std::nullopt, true, true);
    if (!r)
        co_return r.error();
    co_return co_await read(r.take(), known);
}
