#include "WindowGeometry.h"

#include "Settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

WindowGeometry::WindowGeometry(QWidget *window, QString name)
    : QObject(window), m_window(window), m_name(std::move(name))
{
    setObjectName(u"windowGeometry"_s);
    window->installEventFilter(this);
    // Quitting deletes the windows without closing them.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowGeometry::save);
}

WindowGeometry *WindowGeometry::keep(QWidget *window, const QString &name)
{
    auto *keeper = new WindowGeometry(window, name);
    const QByteArray saved = QByteArray::fromBase64(Settings::app().string(settingsKey(name)).toLatin1());
    // The toolkit checks the saved place against the screens there are and moves it onto one when needed.
    if (!saved.isEmpty())
        window->restoreGeometry(saved);
    return keeper;
}

QString WindowGeometry::nameOf(const QWidget *window)
{
    const auto *keeper =
        window ? window->findChild<WindowGeometry *>(u"windowGeometry"_s, Qt::FindDirectChildrenOnly)
               : nullptr;
    return keeper ? keeper->m_name : QString();
}

QString WindowGeometry::settingsKey(const QString &name)
{
    return u"geometry:"_s + name;
}

void WindowGeometry::save()
{
    if (!m_window || !m_window->isVisible())
        return;
    Settings::app().setValue(settingsKey(m_name), QString::fromLatin1(m_window->saveGeometry().toBase64()));
}

bool WindowGeometry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        save();
    return QObject::eventFilter(watched, event);
}
