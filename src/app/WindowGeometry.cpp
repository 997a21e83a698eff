#include "WindowGeometry.h"

#include "Settings.h"

#include "WindowPlace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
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

namespace {

// The decorations of the application's windows on this desktop: those of a window already shown, else none
// known (a bare X server has none).
QMargins knownDecorations(const QWidget *except)
{
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (w == except || !w->isVisible() || w->windowType() != Qt::Window)
            continue;
        const QRect frame = w->frameGeometry(), inner = w->geometry();
        const QMargins m(inner.left() - frame.left(), inner.top() - frame.top(),
                         frame.right() - inner.right(), frame.bottom() - inner.bottom());
        if (m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0)
            return m;
    }
    return {};
}

QRect availableAround(const QRect &frame)
{
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::screenAt(frame.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

WindowGeometry *WindowGeometry::keep(QWidget *window, const QString &name)
{
    auto *keeper = new WindowGeometry(window, name);
    const QByteArray saved = QByteArray::fromBase64(Settings::app().string(settingsKey(name)).toLatin1());
    // The toolkit brings a place on a screen that is gone onto one there is; a place larger than the screen
    // it lands on is shrunk to its free area and moved inside here.
    if (!saved.isEmpty() && window->restoreGeometry(saved)) {
        if (!window->isMaximized() && !window->isFullScreen()) {
            const QMargins decorations = WindowPlace::savedMargins(saved).value_or(knownDecorations(window));
            const QRect frame = window->geometry().marginsAdded(decorations);
            const QRect fitted = WindowPlace::fitted(frame, availableAround(frame));
            if (fitted != frame)
                window->setGeometry(fitted.marginsRemoved(decorations));
        }
        return keeper;
    }
    // A new window opens inside the screen: a step from the window it was opened from, or in the middle.
    const QMargins decorations = knownDecorations(window);
    const QWidget *from = QApplication::activeWindow();
    std::optional<QRect> fromFrame;
    if (from && from != window && from->isVisible() && from->metaObject() == window->metaObject())
        fromFrame = from->frameGeometry();
    const QRect available = fromFrame ? availableAround(*fromFrame)
                            : QGuiApplication::primaryScreen()
                                ? QGuiApplication::primaryScreen()->availableGeometry()
                                : QRect();
    if (available.isValid()) {
        // A window not sized by its maker takes its layout's size when shown: that is the size it will have.
        const QSize inner = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
        const QRect frame = WindowPlace::opened(inner.grownBy(decorations), available, fromFrame,
                                                window->layoutDirection() == Qt::RightToLeft);
        if (frame.size() != inner.grownBy(decorations))
            window->resize(frame.size().shrunkBy(decorations));
        window->move(frame.topLeft()); // the frame's corner
    }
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
