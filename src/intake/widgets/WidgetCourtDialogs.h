#pragma once

#include "CourtDialogs.h"

#include <QPointer>

class QWidget;

// The intake controller's panels and alert as the desktop shows them, modal to the window; opening goes to
// the desktop's default applications and revealing to the file manager (over D-Bus, else the folder is
// opened).
class WidgetCourtDialogs : public CourtDialogs
{
public:
    explicit WidgetCourtDialogs(QWidget *window);

    QStringList chooseFiles(const QString &message, const QStringList &patterns, bool multiple) override;
    QString chooseSaveLocation(const QString &proposedName, const QString &filter,
                               const QString &message) override;
    bool confirm(const QString &message, const QString &informative, const QString &accept,
                 const QString &cancel) override;
    bool openExternally(const QUrl &url) override;
    void reveal(const QString &path) override;
    // What reveal() does, for views that have no dialogs of their own.
    static void revealPath(const QString &path);

private:
    QPointer<QWidget> m_window;
};
