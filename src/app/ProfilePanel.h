#pragma once

#include "ProfileMenuModel.h"
#include "WindowContext.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class ProfileHost;
class ProfileRow;
class QAbstractButton;
class QToolButton;
class QVBoxLayout;

// The profile panel of a window, opened beside its switcher: every profile as a row, then adding an online
// account, the account sheet and a sync of an online profile, copying all cases to another profile and
// removing the window's online profile. It closes before it acts; its buttons act a moment later, so that a
// sheet or an alert never opens over it. Follows changes of the profile list while open.
class ProfilePanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 330;

    // `close` closes the panel (the switcher's doing).
    ProfilePanel(ProfileHost *host, const WindowContext &context, std::function<void()> close,
                 QWidget *parent = nullptr);

    QList<ProfileRow *> rows() const;
    // The action button of an item (addAccount, account, syncNow, remove), if shown.
    QAbstractButton *actionButton(ProfileMenuModel::Item item) const;
    // The copy menu's button, if shown.
    QToolButton *copyButton() const;
    std::optional<QString> hover() const { return m_hover; }

Q_SIGNALS:
    void hidden();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void build();
    void clear();
    void pick(const QString &id);
    void setHover(const std::optional<QString> &id);
    QAbstractButton *action(const QString &title, const QString &symbol, bool destructive,
                            std::function<void()> run);
    QWidget *divider();

    ProfileHost *m_host;
    WindowContext m_context;
    std::function<void()> m_close;
    QVBoxLayout *m_column;
    QList<QWidget *> m_parts;
    std::optional<QString> m_hover;
};
