#pragma once

#include <QObject>

// Asks every widget host to reload all widget timelines. The request is a signal on the session bus, so it
// costs nothing and does nothing when no host is running or there is no session bus at all.
//
// The sending side is the static request(); an instance is the listening side (the widget host, and tests):
// it emits reloadRequested() whenever any process, this one included, sends the request.
class WidgetReload : public QObject
{
    Q_OBJECT
public:
    static void request();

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
