#include "Toasts.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {

void singleShot(int ms, QObject *context, std::function<void()> expire)
{
    QTimer::singleShot(ms, context, std::move(expire));
}

} // namespace

Toasts &Toasts::shared()
{
    static Toasts *toasts = [] {
        auto *t = new Toasts();
        // First asked for on a worker: the channel still belongs to the main thread.
        if (QCoreApplication *app = QCoreApplication::instance(); app && t->thread() != app->thread())
            t->moveToThread(app->thread());
        return t;
    }();
    return *toasts;
}

Toasts::Toasts(QObject *parent) : QObject(parent), m_timer(singleShot) {}

void Toasts::show(const QString &message)
{
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            set(message);
            const quint64 showing = ++m_shown;
            m_timer(lifetimeMs, this, [self = QPointer<Toasts>(this), message, showing] {
                if (self && self->m_shown == showing)
                    self->expire(message);
            });
        },
        Qt::QueuedConnection);
}

void Toasts::expire(const QString &message)
{
    if (m_message == message)
        set(QString());
}

void Toasts::setExpiryTimer(ExpiryTimer timer)
{
    m_timer = timer ? std::move(timer) : ExpiryTimer(singleShot);
}

void Toasts::set(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT changed();
}
