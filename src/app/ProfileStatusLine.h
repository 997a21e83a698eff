#pragma once

#include "ProfileStatusInfo.h"

#include <QPointer>
#include <QWidget>

class Workspace;

// The one-line sync status of a workspace under its name: a small dot and a text. Follows every change the
// workspace announces.
class ProfileStatusLine : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileStatusLine(Workspace *workspace, QWidget *parent = nullptr);

    const ProfileStatusInfo &info() const { return m_info; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<Workspace> m_workspace;
    ProfileStatusInfo m_info;
};
