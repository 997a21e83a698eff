#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Credentials in the user's secret store (the Secret Service), one item per account under one service name.
// A secret is never written anywhere else: when the store cannot take it, the caller is told so, in the
// interface language.
//
// The store may keep a caller waiting for as long as its unlock prompt is open, so the main thread uses only
// read() and write(), which wait without blocking it; get() and set() wait on the calling thread.
class Keychain
{
public:
    struct Answer
    {
        bool ok = true;               // false: the store could not be used (see error)
        std::optional<QString> value; // read: the stored text
        QString error;                // why not, for the user; empty when ok
    };

    // The stored text of an account. Absent when there is no item, the store cannot be reached or the item
    // is not UTF-8 text; a plain copy left under "kc." + account in the application settings by earlier
    // builds is answered when the store has nothing.
    static std::optional<QString> get(const QString &account);
    // The same without blocking the caller; a store that could not be used answers not ok, with the reason.
    static QCoro::Task<Answer> read(QString account);

    // Replaces the account's item; an empty value only deletes it. Any plain copy under "kc." + account is
    // removed. Returns false, with the reason in *error, when the value could not be stored (the account then
    // has no item) or an existing item could not be deleted.
    [[nodiscard]] static bool set(const QString &account, const QString &value, QString *error = nullptr);
    // The same without blocking the caller.
    static QCoro::Task<Answer> write(QString account, QString value);

    // The service name all items are filed under.
    static QString service();
};
