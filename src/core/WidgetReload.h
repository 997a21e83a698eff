#pragma once

#include <QObject>

// Asks every widget host to reload all widget timelines. The request is a signal on the session bus, so it
// costs nothing and does nothing when no host is running or there is no session bus at all.
//
// The sending side is the static request(); an instance is the listening side (the widget host, and tests):
// it emits reloadRequested() whenever any process, this one included, sends the request.
//
// A request is queued to the bus connection's own thread, so a process that ends right after one (the last
// save of a quit, a toggle run from the command line) could lose it; a process that sent any makes one round
// trip on the bus as its application ends, which writes every request before it.
class WidgetReload : public QObject
{
    Q_OBJECT
public:
    static void request();
    // Waits until the requests sent so far have reached the bus; a no-op when none was sent.
    static void flush();

    explicit WidgetReload(QObject *parent = nullptr);
    ~WidgetReload() override;
    // False when there is no session bus to listen on.
    bool isListening() const { return m_listening; }

    static const QString path;
    static const QString interfaceName;
    static const QString member;

Q_SIGNALS:
    void reloadRequested();

private Q_SLOTS:
    void onRequest();

private:
    bool m_listening = false;
};
