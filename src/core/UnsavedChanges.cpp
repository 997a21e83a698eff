/*
 * Keeps the list of failed saves, at most one entry per owner, with the latest failure last.
 * failed() adds or replaces an entry; saved() or the owner's destruction removes it. retryAll()
 * ignores what a retry returns and judges by the list afterwards, so it relies on owners reporting
 * back through saved().
 */
#include "UnsavedChanges.h"

#include "L10n.h"

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

UnsavedChanges &UnsavedChanges::shared()
{
    // Allocated and never deleted, so owners destroyed late in the shutdown can still reach it.
    static UnsavedChanges *instance = new UnsavedChanges;
    return *instance;
}

void UnsavedChanges::failed(QObject *owner, const QString &file, const QString &reason, Retry retry,
                            Keep keep)
{
    // Looked up before the removal below: a listed owner already has its destroyed() connection,
    // and a second one would run forget() twice.
    const bool known =
        std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const Entry &e) { return e.owner == owner; });
    m_entries.removeIf([&](const Entry &e) { return e.owner == owner || !e.owner; });
    m_entries.append({owner, file, reason, std::move(retry), std::move(keep)});
    if (!known)
        connect(owner, &QObject::destroyed, this, [this, owner] { forget(owner); });
    Q_EMIT changed();
}

void UnsavedChanges::saved(QObject *owner)
{
    if (std::none_of(m_entries.cbegin(), m_entries.cend(), [&](const Entry &e) { return e.owner == owner; }))
        return;
    // Without this, the owner's next failure, when it is no longer listed, would add a second
    // connection.
    disconnect(owner, &QObject::destroyed, this, nullptr);
    forget(owner);
}

void UnsavedChanges::forget(QObject *owner)
{
    const qsizetype before = m_entries.size();
    // QPointers are cleared before destroyed() is emitted, so a dying owner's entry is found by
    // its null pointer, not by address.
    m_entries.removeIf([&](const Entry &e) { return e.owner == owner || !e.owner; });
    if (m_entries.size() != before)
        Q_EMIT changed();
}

QString UnsavedChanges::file() const
{
    return m_entries.isEmpty() ? QString() : m_entries.last().file;
}

QString UnsavedChanges::reason() const
{
    return m_entries.isEmpty() ? QString() : m_entries.last().reason;
}

QString UnsavedChanges::message() const
{
    if (m_entries.isEmpty())
        return QString();
    return L(u"save.fail"_s) + u'\n' + file() + u": "_s + reason();
}

bool UnsavedChanges::retryAll()
{
    // Each retry reports back through failed() or saved(), which changes the list: work on a copy.
    const QList<Entry> entries = m_entries;
    for (const Entry &e : entries)
        if (e.owner && e.retry)
            e.retry();
    return isEmpty();
}

bool UnsavedChanges::keepAll()
{
    bool none = true;
    for (const Entry &e : std::as_const(m_entries)) {
        if (!e.owner || !e.keep)
            continue; // nothing of the user's (a folder that could not be written to)
        // Data kept aside still counts as unsaved, so the result is false whether or not the copy
        // succeeds.
        none = false;
        QString why;
        const std::optional<QString> copy = e.keep(&why);
        if (copy)
            std::fprintf(stderr, "Velmora: %s could not be saved (%s); the unsaved data was kept in %s\n",
                         qPrintable(e.file), qPrintable(e.reason), qPrintable(*copy));
        else
            std::fprintf(stderr,
                         "Velmora: %s could not be saved (%s), nor kept aside (%s); the changes are lost\n",
                         qPrintable(e.file), qPrintable(e.reason), qPrintable(why));
    }
    return none;
}
