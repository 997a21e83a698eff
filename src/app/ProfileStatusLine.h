#pragma once

#include "ProfileStatusInfo.h"

#include <QPointer>
#include <QWidget>

class Workspace;

// The sync status of a workspace under its name: a small dot and a text. A text too long for one line
// wraps to a second; one too long for two loses its middle, so that what happened and since when both stay
// in sight. The whole text, with its details, is the tool tip. Follows every change the workspace announces.
class ProfileStatusLine : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxLines = 2;

    explicit ProfileStatusLine(Workspace *workspace, QWidget *parent = nullptr);

    const ProfileStatusInfo &info() const { return m_info; }
    // The text as drawn at the current width.
    QString shownText() const { return fitted(width()); }
    // The text with its details, for tool tips.
    QString fullText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void infoChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    int textWidth(int width) const;
    // The text, its middle given up as far as needed to fit maxLines lines of `width`.
    QString fitted(int width) const;
    int linesOf(const QString &text, int width) const;

    QPointer<Workspace> m_workspace;
    ProfileStatusInfo m_info;
};
