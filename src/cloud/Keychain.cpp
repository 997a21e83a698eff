#include "Keychain.h"

#include "Settings.h"

#include <QEventLoop>
#include <QStringDecoder>
#include <QThread>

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

private:
    QThread m_thread;
    QObject *m_context = nullptr;
};

StoreThread &storeThread()
{
    static StoreThread t;
    return t;
}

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

Outcome readItem(const QString &account)
{
    Outcome out;
    storeThread().run([&] {
        QKeychain::ReadPasswordJob job(Keychain::service());
        job.setKey(account);
        finish(job);
        out = {job.error(), job.errorString(), job.binaryData()};
    });
    return out;
}

Outcome deleteItem(const QString &account)
{
    Outcome out;
    storeThread().run([&] {
        QKeychain::DeletePasswordJob job(Keychain::service());
        job.setKey(account);
        finish(job);
        out = {job.error(), job.errorString(), {}};
    });
    return out;
}

Outcome writeItem(const QString &account, const QString &value)
{
    Outcome out;
    storeThread().run([&] {
        QKeychain::WritePasswordJob job(Keychain::service());
        job.setKey(account);
        job.setTextData(value);
        finish(job);
        out = {job.error(), job.errorString(), {}};
    });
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

std::optional<QString> Keychain::get(const QString &account)
{
    const Outcome item = readItem(account);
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

bool Keychain::set(const QString &account, const QString &value, QString *error)
{
    const Outcome removed = deleteItem(account);
    Settings::app().remove(legacyKey(account));
    if (value.isEmpty()) {
        const bool gone = removed.error == QKeychain::NoError || removed.error == QKeychain::EntryNotFound;
        if (error)
            *error = gone ? QString() : removed.message;
        return gone;
    }
    const Outcome written = writeItem(account, value);
    if (error)
        *error = written.error == QKeychain::NoError ? QString() : written.message;
    return written.error == QKeychain::NoError;
}
