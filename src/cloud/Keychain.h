#pragma once

#include <QString>
#include <optional>

// Credentials in the user's secret store (the Secret Service), one item per account under one service name.
// Each call waits for the store. A secret is never written anywhere else: when the store cannot take it, the
// caller is told so.
class Keychain
{
public:
    // The stored text of an account. Absent when there is no item, the store cannot be reached or the item
    // is not UTF-8 text; a plain copy left under "kc." + account in the application settings by earlier
    // builds is answered when the store has nothing.
    static std::optional<QString> get(const QString &account);

    // Replaces the account's item; an empty value only deletes it. Any plain copy under "kc." + account is
    // removed. Returns false, with the store's reason in *error, when the value could not be stored (the
    // account then has no item) or an existing item could not be deleted.
    [[nodiscard]] static bool set(const QString &account, const QString &value, QString *error = nullptr);

    // The service name all items are filed under.
    static QString service();
};
