#pragma once

#include "PauseTimer.h"
#include "WindowContext.h"

#include <QAbstractButton>
#include <QPointer>

class ProfileHost;
class ProfilePanel;
class ProfileStatusLine;

// The sidebar's profile control: the window profile's avatar, name and sync status, which opens the profile
// panel beside itself. With "--demo-profiles" among the program's arguments the panel opens by itself a
// while after the switcher first appears.
class ProfileSwitcher : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int demoDelayMs = 7000;

    // `arguments` are the program's: "--demo-profiles" among them opens the panel by itself.
    ProfileSwitcher(ProfileHost *host, const WindowContext &context, const QStringList &arguments,
                    QWidget *parent = nullptr);
    ~ProfileSwitcher() override;

    const WindowContext &context() const { return m_context; }
    ProfileHost *host() const { return m_host; }
    // The e-mail of the window's profile, or the local database's name.
    QString name() const;
    ProfileStatusLine *statusLine() const { return m_status; }
    // The tip shown over the switcher: the hint, and the whole status when the line cuts it short or has
    // details.
    QString shownToolTip() const;

    bool isPanelShown() const { return m_shown; }
    // The open panel, if any.
    ProfilePanel *panel() const;
    void setPanelShown(bool shown);
    // Whether the demonstration's opening is still to come.
    bool isDemoScheduled() const { return m_demo.isActive(); }
    int demoDelay() const { return m_demo.interval(); }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placePanel();

    ProfileHost *m_host;
    WindowContext m_context;
    ProfileStatusLine *m_status = nullptr;
    QPointer<ProfilePanel> m_panel;
    bool m_shown = false;
    bool m_demoWanted = false;
    bool m_appeared = false;
    PauseTimer m_demo{demoDelayMs};
};
