#include "Toasts.h"

#include "DisplayTimer.h"

#include <QCoreApplication>
#include <QThread>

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

Toasts::Toasts(QObject *parent) : QObject(parent) {}

void Toasts::show(const QString &message)
{
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            set(message);
            // Made here, on the main thread, where its timer runs. A newer message starts its time again, so
            // only the last one's lifetime ever ends a message.
            if (!m_lifetime) {
                m_lifetime = new DisplayTimer(lifetimeMs, this);
                connect(m_lifetime, &DisplayTimer::timeout, this, [this] { set(QString()); });
            }
            m_lifetime->start();
        },
        Qt::QueuedConnection);
}

void Toasts::expire(const QString &message)
{
    if (m_message == message)
        set(QString());
}

void Toasts::set(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT changed();
}
