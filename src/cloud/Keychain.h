#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Credentials in the user's secret store (the Secret Service), one item per account under one service name.
// A secret is never written anywhere else: when the store cannot take it, the caller is told so, in the
// interface language.
//
// The store may keep a caller waiting for as long as its unlock prompt is open, so every call waits without
// blocking its thread: the store is asked from a thread of its own, one job after another in the order asked.
// A store that has not answered within `deadlineMs` (its daemon stopped or stuck) is answered for: not ok,
// `hung`; the job itself may still end later.
class Keychain
{
public:
    static constexpr int deadlineMs = 10'000;

    struct Answer
    {
        bool ok = true;               // false: the store could not be used (see error)
        std::optional<QString> value; // read: the stored text
        QString error;                // why not, for the user; empty when ok
        bool hung = false;            // the store did not answer in time
    };

    // The stored text of an account. Absent when there is no item, the store cannot be reached or the item
    // is not UTF-8 text; a plain copy left under "kc." + account in the application settings by earlier
    // builds is answered when the store has nothing. A store that could not be used answers not ok, with the
    // reason.
    static QCoro::Task<Answer> read(QString account);

    // Replaces the account's item; an empty value only deletes it. Any plain copy under "kc." + account is
    // removed. Not ok, with the reason, when the value could not be stored (the account then has no item) or
    // an existing item could not be deleted.
    static QCoro::Task<Answer> write(QString account, QString value);

    // One account's item taken over by another: stored under `to` (what was there is replaced), then deleted
    // under `from` once that worked; an item `from` lacks leaves `to` alone. With `to` empty, `from` is only
    // deleted. Any plain copy under "kc." + an account goes with its item.
    struct Move
    {
        QString from;
        QString to;
    };
    // Runs the moves in order as one piece of work, ahead of every read and write asked for after this call,
    // so that nothing reads an account before what moves into it is there. One answer per move: not ok when
    // the item could not be stored under `to` (it then stays under `from`) or not deleted.
    static QCoro::Task<QList<Answer>> move(QList<Move> moves);

    // The service name all items are filed under.
    static QString service();
};
