#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// What the intake controller asks of the user and the desktop: the open and save panels, the warning alert,
// opening a document or a link with its default application and showing a file in the file manager. The
// window supplies the real ones (WidgetCourtDialogs); the controller itself stays free of widgets.
class CourtDialogs
{
public:
    virtual ~CourtDialogs() = default;

    // The chosen local files; empty when the user cancels. `patterns` are file-name patterns ("*.pdf").
    virtual QStringList chooseFiles(const QString &message, const QStringList &patterns, bool multiple) = 0;
    // The chosen location; empty when the user cancels.
    virtual QString chooseSaveLocation(const QString &proposedName, const QString &filter,
                                       const QString &message) = 0;
    // A warning with two buttons; true when the first (`accept`) is chosen.
    virtual bool confirm(const QString &message, const QString &informative, const QString &accept,
                         const QString &cancel) = 0;
    // Hands a local file or a web link to the default application; false when nothing took it.
    virtual bool openExternally(const QUrl &url) = 0;
    // Shows the file selected in the file manager.
    virtual void reveal(const QString &path) = 0;
};
