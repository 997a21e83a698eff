#pragma once

#include <QString>

// Why an act could not be read. The reader's own failures are `http`, `unreadable` and `noText`; `platform`
// carries a failure of the system underneath (a file that cannot be read, a network error) with that system's
// own description, unchanged.
class ActReaderError
{
public:
    enum class Kind
    {
        http,
        unreadable,
        noText,
        platform
    };

    static ActReaderError http(int status);
    static ActReaderError unreadable();
    static ActReaderError noText();
    static ActReaderError platform(const QString &description);

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    // The text shown to the user.
    QString message() const;

    bool operator==(const ActReaderError &other) const = default;

private:
    ActReaderError(Kind kind, int status, const QString &description);

    Kind m_kind;
    int m_status = 0;
    QString m_description;
};
