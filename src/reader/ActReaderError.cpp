/*
 * Builds the reasons an act could not be read and turns each into the text the user sees. The
 * factories fill in only what their kind needs and leave the status 0 or the description empty, so
 * two failures of the same sort compare equal.
 */
#include "ActReaderError.h"

#include "L10n.h"

ActReaderError::ActReaderError(Kind kind, int status, const QString &description)
    : m_kind(kind), m_status(status), m_description(description)
{
}

ActReaderError ActReaderError::http(int status)
{
    return ActReaderError(Kind::http, status, QString());
}

ActReaderError ActReaderError::unreadable()
{
    return ActReaderError(Kind::unreadable, 0, QString());
}

ActReaderError ActReaderError::noText()
{
    return ActReaderError(Kind::noText, 0, QString());
}

ActReaderError ActReaderError::platform(const QString &description)
{
    return ActReaderError(Kind::platform, 0, description);
}

QString ActReaderError::message() const
{
    // There is no default branch, so a compiler can warn when a new Kind has no text.
    switch (m_kind) {
    case Kind::http:
        return L(QStringLiteral("err.http")) + u' ' + QString::number(m_status);
    case Kind::unreadable:
        return L(QStringLiteral("err.unreadable"));
    case Kind::noText:
        return L(QStringLiteral("err.noText"));
    case Kind::platform:
        break;
    }
    return m_description;
}
