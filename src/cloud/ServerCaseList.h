#pragma once

#include "CloudResult.h"
#include "CourtCase.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <memory>

class CloudClient;

// The server's case list as the sync engine takes it, off the main thread: the answer's bytes are hashed
// and, unless they are those of a list already taken, decoded on a worker thread. An answer of thousands of
// cases then costs the main thread nothing, and an unchanged one costs no decoding at all.
class ServerCaseList
{
public:
    struct Answer
    {
        QList<CourtCase> cases; // empty when `unchanged`
        QByteArray digest;      // of the answer's bytes
        bool unchanged = false; // the bytes were those of `known`
    };

    // GET "api/cases" through `client`. `known` is the digest of a list already taken, or empty.
    static QCoro::Task<CloudResult<Answer>> fetch(std::shared_ptr<CloudClient> client, QByteArray known = {});
    // The worker's part for an answer already received; `known` as above.
    static QCoro::Task<CloudResult<Answer>> read(QByteArray bytes, QByteArray known = {});
    // The same, on the calling thread.
    static CloudResult<Answer> readHere(const QByteArray &bytes, const QByteArray &known = {});
    // Lets go of a list on a worker thread: the cases of a large answer are freed without holding the window.
    static void dispose(QList<CourtCase> cases);
    // How many answers were decoded since the process started.
    static int decoded();
};
