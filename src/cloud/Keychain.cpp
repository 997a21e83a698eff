#include "Keychain.h"
#include "Deadline.h"

#include "L10n.h"
#include "Settings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QStringDecoder>
#include <QThread>
#include <coroutine>
#include <deque>
#include <functional>

#include <qt6keychain/keychain.h>

using namespace Qt::Literals::StringLiterals;

#ifndef PELLANOR_CREDENTIAL_SERVICE
#define PELLANOR_CREDENTIAL_SERVICE "Velmora"
#endif

namespace {

// The store answers asynchronously through the GLib main context of the thread that asked. Asking from a
// thread of our own keeps its waiting, and its nested event loop, off the caller's thread; one thread runs
// the jobs one after another, in the order they were asked for.
class StoreThread
{
public:
    StoreThread()
    {
        qDBusRegisterMetaType<QMap<QString, QString>>();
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

    // Runs `job` on the store thread after every job posted before it. A job waits for the store in an event
    // loop of its own, which also takes the next posts: those only queue, and run once it has ended.
    void post(std::function<void()> job)
    {
        QMetaObject::invokeMethod(
            m_context,
            [this, job = std::move(job)]() mutable {
                m_pending.push_back(std::move(job));
                if (m_running)
                    return;
                m_running = true;
                while (!m_pending.empty()) {
                    std::function<void()> next = std::move(m_pending.front());
                    m_pending.pop_front();
                    next();
                }
                m_running = false;
            },
            Qt::QueuedConnection);
    }

private:
    QThread m_thread;
    QObject *m_context = nullptr;
    // Touched on the store thread only.
    std::deque<std::function<void()>> m_pending;
    bool m_running = false;
};

StoreThread &storeThread()
{
    static StoreThread t;
    return t;
}

// Awaits `fn` run on the store thread: the awaiting thread is not held, and is resumed from its own event
// loop once the store has answered, or with `late` once the deadline has passed without an answer (a job
// that ends after that is dropped).
template <typename T> struct OnStore
{
    std::function<T()> fn;
    T late{};
    struct State
    {
        T result{};
        bool resumed = false;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        auto *back = new QObject; // on the awaiting thread; gone once the job has ended
        auto *deadline = new Deadline(Keychain::deadlineMs, back);
        QObject::connect(deadline, &Deadline::timeout, back, [st = state, awaiting, late = late] {
            if (std::exchange(st->resumed, true))
                return;
            st->result = late;
            awaiting.resume();
        });
        deadline->start();
        storeThread().post([st = state, job = fn, awaiting, back] {
            T result = job();
            QMetaObject::invokeMethod(
                back,
                [st, result = std::move(result), awaiting, back]() mutable {
                    delete back;
                    if (std::exchange(st->resumed, true))
                        return;
                    st->result = std::move(result);
                    awaiting.resume();
                },
                Qt::QueuedConnection);
        });
    }
    T await_resume() { return std::move(state->result); }
};

struct Outcome
{
    QKeychain::Error error = QKeychain::NoError;
    QString message;
    QByteArray data;
    bool hung = false; // no answer within the deadline
};

Outcome noAnswer()
{
    return {QKeychain::OtherError, u"no answer within the deadline"_s, {}, true};
}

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

// Whether the Secret Service holds the account's item in a locked collection. The library answers a read of
// such an item as if there were none (it cannot unlock without a prompt): the user would be asked to sign in
// again instead of to unlock.
bool lockedItem(const QString &account)
{
    QDBusMessage search =
        QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
                                       u"org.freedesktop.Secret.Service"_s, u"SearchItems"_s);
    const QMap<QString, QString> attributes{{u"user"_s, account}, {u"server"_s, Keychain::service()}};
    search << QVariant::fromValue(attributes);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(search, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return false;
    return !qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).isEmpty();
}

Outcome readJob(const QString &account)
{
    QKeychain::ReadPasswordJob job(Keychain::service());
    job.setKey(account);
    finish(job);
    if (job.error() == QKeychain::EntryNotFound && lockedItem(account))
        return {QKeychain::AccessDenied, job.errorString(), {}};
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
    if (o.hung)
        return L(u"cloud.err.keychainHung"_s);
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
    a.hung = removed.hung || (written && written->hung);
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

QCoro::Task<Keychain::Answer> Keychain::read(QString account)
{
    // A named awaiter: the compiler mishandles a temporary one that owns a function object.
    OnStore<Outcome> job{[account] { return readJob(account); }, noAnswer()};
    const Outcome item = co_await job;
    Answer a;
    a.hung = item.hung;
    a.value = readValue(account, item);
    a.ok = item.error == QKeychain::NoError || item.error == QKeychain::EntryNotFound || a.value;
    a.error = a.ok ? QString() : describe(item);
    co_return a;
}

QCoro::Task<QList<Keychain::Answer>> Keychain::move(QList<Move> moves)
{
    // Each move's answer, and the accounts whose item is gone, so their plain copies go too.
    using Done = std::pair<QList<Answer>, QStringList>;
    OnStore<Done> job{[moves] {
        Done done;
        for (const Move &m : moves) {
            const std::optional<QString> value =
                m.to.isEmpty() ? std::nullopt : readValue(m.from, readJob(m.from));
            if (value && !value->isEmpty()) {
                const Outcome removed = deleteJob(m.to);
                const Answer stored = replaced(removed, writeJob(m.to, *value));
                if (!stored.ok) {
                    done.first.append(stored); // it stays where it is
                    continue;
                }
                done.second.append(m.to);
            }
            const Answer gone = replaced(deleteJob(m.from), std::nullopt);
            if (gone.ok)
                done.second.append(m.from);
            done.first.append(gone);
        }
        return done;
    }};
    const Answer hung = replaced(noAnswer(), std::nullopt);
    job.late = Done{QList<Answer>(moves.size(), hung), {}};
    const Done done = co_await job;
    for (const QString &account : done.second)
        Settings::app().remove(legacyKey(account));
    co_return done.first;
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
    job.late = Both{noAnswer(), std::nullopt};
    const Both done = co_await job;
    if (!done.first.hung)
        Settings::app().remove(legacyKey(account));
    co_return replaced(done.first, done.second);
}
