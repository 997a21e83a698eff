#include "Keychain.h"

#include "L10n.h"
#include "Settings.h"

#include <QEventLoop>
#include <QStringDecoder>
#include <QThread>
#include <coroutine>
#include <functional>

#include <qt6keychain/keychain.h>

using namespace Qt::Literals::StringLiterals;

#ifndef PELLANOR_CREDENTIAL_SERVICE
#define PELLANOR_CREDENTIAL_SERVICE "Velmora"
#endif

namespace {

// The store answers asynchronously through the GLib main context of the thread that asked. Asking from a
// thread of our own and waiting for it keeps the interface synchronous without running a nested event loop
// (and so re-entering timers and replies) on the caller's thread.
class StoreThread
{
public:
    StoreThread()
    {
        m_thread.setObjectName(u"keychain"_s);
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        m_thread.start();
    }
    ~StoreThread()
    {
        m_thread.quit();
        m_thread.wait();
        delete m_context;
    }

    template <typename Fn> void run(Fn &&fn)
    {
        if (QThread::currentThread() == &m_thread)
            fn();
        else
            QMetaObject::invokeMethod(m_context, std::forward<Fn>(fn), Qt::BlockingQueuedConnection);
    }

    QObject *context() const { return m_context; }

private:
    QThread m_thread;
    QObject *m_context = nullptr;
};

StoreThread &storeThread()
{
    static StoreThread t;
    return t;
}

// Awaits `fn` run on the store thread: the awaiting thread is not held, and is resumed from its own event
// loop once the store has answered.
template <typename T> struct OnStore
{
    std::function<T()> fn;
    T result{};

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        auto *back = new QObject; // on the awaiting thread
        QMetaObject::invokeMethod(
            storeThread().context(),
            [this, awaiting, back] {
                result = fn();
                QMetaObject::invokeMethod(
                    back,
                    [awaiting, back] {
                        delete back;
                        awaiting.resume();
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }
    T await_resume() { return std::move(result); }
};

struct Outcome
{
    QKeychain::Error error = QKeychain::NoError;
    QString message;
    QByteArray data;
};

// Runs one job to its end on the store thread.
void finish(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never a plain-text copy in a settings file
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

Outcome readJob(const QString &account)
{
    QKeychain::ReadPasswordJob job(Keychain::service());
    job.setKey(account);
    finish(job);
    return {job.error(), job.errorString(), job.binaryData()};
}

Outcome deleteJob(const QString &account)
{
    QKeychain::DeletePasswordJob job(Keychain::service());
    job.setKey(account);
    finish(job);
    return {job.error(), job.errorString(), {}};
}

Outcome writeJob(const QString &account, const QString &value)
{
    QKeychain::WritePasswordJob job(Keychain::service());
    job.setKey(account);
    job.setTextData(value);
    finish(job);
    return {job.error(), job.errorString(), {}};
}

// What the user is told about a store that could not be used; the library's own text is English only.
QString describe(const Outcome &o)
{
    switch (o.error) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound:
        return QString();
    case QKeychain::NoBackendAvailable:
        return L(u"cloud.err.keychainMissing"_s);
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return L(u"cloud.err.keychainLocked"_s);
    default:
        break;
    }
    // No session bus, or no Secret Service on it, reaches us only as the library's text.
    if (o.message.contains(u"org.freedesktop.secrets"_s) || o.message.contains(u"Could not connect"_s) ||
        o.message.contains(u"ServiceUnknown"_s))
        return L(u"cloud.err.keychainMissing"_s);
    if (o.message.contains(u"locked"_s, Qt::CaseInsensitive) ||
        o.message.contains(u"unlock"_s, Qt::CaseInsensitive))
        return L(u"cloud.err.keychainLocked"_s);
    return L(u"cloud.err.keychain"_s);
}

Outcome readItem(const QString &account)
{
    Outcome out;
    storeThread().run([&] { out = readJob(account); });
    return out;
}

Outcome deleteItem(const QString &account)
{
    Outcome out;
    storeThread().run([&] { out = deleteJob(account); });
    return out;
}

Outcome writeItem(const QString &account, const QString &value)
{
    Outcome out;
    storeThread().run([&] { out = writeJob(account, value); });
    return out;
}

QString legacyKey(const QString &account)
{
    return "kc."_L1 + account;
}

} // namespace

QString Keychain::service()
{
    return QStringLiteral(PELLANOR_CREDENTIAL_SERVICE);
}

namespace {

std::optional<QString> readValue(const QString &account, const Outcome &item)
{
    if (item.error == QKeychain::NoError) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(item.data);
        if (utf8.hasError())
            return std::nullopt;
        return text;
    }
    const QJsonValue legacy = Settings::app().value(legacyKey(account));
    if (legacy.isString())
        return legacy.toString();
    return std::nullopt;
}

// Both outcomes of a replacement: the deletion, then (for a value) the write.
Keychain::Answer replaced(const Outcome &removed, const std::optional<Outcome> &written)
{
    Keychain::Answer a;
    if (!written) {
        a.ok = removed.error == QKeychain::NoError || removed.error == QKeychain::EntryNotFound;
        a.error = a.ok ? QString() : describe(removed);
        return a;
    }
    a.ok = written->error == QKeychain::NoError;
    a.error = a.ok ? QString() : describe(*written);
    return a;
}

} // namespace

std::optional<QString> Keychain::get(const QString &account)
{
    return readValue(account, readItem(account));
}

QCoro::Task<Keychain::Answer> Keychain::read(QString account)
{
    // A named awaiter: the compiler mishandles a temporary one that owns a function object.
    OnStore<Outcome> job{[account] { return readJob(account); }};
    const Outcome item = co_await job;
    Answer a;
    a.value = readValue(account, item);
    a.ok = item.error == QKeychain::NoError || item.error == QKeychain::EntryNotFound || a.value;
    a.error = a.ok ? QString() : describe(item);
    co_return a;
}

bool Keychain::set(const QString &account, const QString &value, QString *error)
{
    const Outcome removed = deleteItem(account);
    Settings::app().remove(legacyKey(account));
    std::optional<Outcome> written;
    if (!value.isEmpty())
        written = writeItem(account, value);
    const Answer a = replaced(removed, written);
    if (error)
        *error = a.error;
    return a.ok;
}

QCoro::Task<Keychain::Answer> Keychain::write(QString account, QString value)
{
    using Both = std::pair<Outcome, std::optional<Outcome>>;
    OnStore<Both> job{[account, value] {
        Both b{deleteJob(account), std::nullopt};
        if (!value.isEmpty())
            b.second = writeJob(account, value);
        return b;
    }};
    const Both done = co_await job;
    Settings::app().remove(legacyKey(account));
    co_return replaced(done.first, done.second);
}
