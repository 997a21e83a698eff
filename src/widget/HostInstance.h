#pragma once

#include <QObject>
#include <QString>

// One widget host per user session: the first host owns a name on the session bus; a later start asks it to
// bring its widgets forward and ends, so no widget is shown twice and no second host rewrites the placements
// or the autostart entry behind the first one's back. Without a session bus a start cannot know of another.
class HostInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.pellanor.TavrinHost")
public:
    static const QString serviceName;
    static const QString objectPath;

    explicit HostInstance(QObject *parent = nullptr);
    ~HostInstance() override;

    // Takes the name; false when another host owns it.
    bool claim();
    // Asks the host that owns the name to bring its widgets forward; false when none answered.
    static bool raiseRunning();

public Q_SLOTS:
    Q_SCRIPTABLE void raise();

Q_SIGNALS:
    void raiseRequested();

private:
    bool m_owner = false;
};
