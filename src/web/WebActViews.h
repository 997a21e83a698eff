#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;

// Makes the web views of the in-app browser. The web engine is loaded as a plug-in the first time a court
// page needs it, so the program starts without it; the sheet sees the views only through this. A view only
// shows the page and reports what happens in it; what becomes of a page or a download is decided by the
// program. Nothing here may need the program's own libraries: the plug-in links none of them.
class WebActViews
{
public:
    // What a view reports. Called on the main thread, while the view lives.
    struct Handlers
    {
        std::function<void()> loadStarted;
        std::function<void()> loadSucceeded;
        // An aborted load (a navigation that became a download, or a stopped one) is no failure.
        std::function<void(const QString &description, bool aborted)> loadFailed;
        // A download the page begins: the file to write it to, or empty when it is not wanted.
        std::function<QString(const QString &suggestedName)> downloadStarted;
        std::function<void(const QString &path)> downloadFinished;
        std::function<void(const QString &description)> downloadFailed;
        // The page's visible text and the addresses of documents it shows in embedded frames, as readPage()
        // asked for.
        std::function<void(const QString &text, const QList<QUrl> &frameDocuments)> pageContent;
    };

    // One web view; owned by its widget, which goes with its parent.
    class View
    {
    public:
        virtual ~View() = default;
        virtual QWidget *widget() = 0;
        // Loads the view's page.
        virtual void load() = 0;
        // Stops the current load.
        virtual void stop() = 0;
        // Downloads `url` as if a link to it was clicked.
        virtual void download(const QUrl &url) = 0;
        // Reads the page's text and the frames that show documents of `documentTypes`; answered through
        // Handlers::pageContent.
        virtual void readPage(const QStringList &documentTypes) = 0;
    };

    virtual ~WebActViews() = default;

    // A view of `url`, reporting through `handlers`; nothing loads before View::load().
    virtual View *create(const QUrl &url, const Handlers &handlers, QWidget *parent) = 0;
};

#define WebActViews_iid "org.pellanor.WebActViews/2"
Q_DECLARE_INTERFACE(WebActViews, WebActViews_iid)
