#pragma once

#include "ProfileMenuModel.h"

#include <QWidget>

class QToolButton;

// One profile in the profile panel: avatar, title over subtitle, the profile's key, a tick for the window's
// own profile and a button that opens the profile in a new window. A click anywhere else picks the profile.
class ProfileRow : public QWidget
{
    Q_OBJECT
public:
    ProfileRow(const ProfileMenuModel::Entry &entry, const QList<SavedProfile> &profiles,
               QWidget *parent = nullptr);

    const ProfileMenuModel::Entry &entry() const { return m_entry; }
    QString hintText() const { return m_hint; }
    QToolButton *newWindowButton() const { return m_newWindow; }
    // Whether the pointer is over this row as far as the panel knows.
    void setHovered(bool hovered);
    bool isHovered() const { return m_hovered; }

Q_SIGNALS:
    void picked(const QString &id);
    void newWindowAsked(const QString &id);
    void entered(const QString &id);
    void left(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ProfileMenuModel::Entry m_entry;
    QString m_hint;
    QToolButton *m_newWindow = nullptr;
    bool m_hovered = false;
    bool m_pressed = false;
};
