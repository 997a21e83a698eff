#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// Makes the web views of the in-app browser. The web engine is loaded as a plug-in the first time a court
// page needs it, so the program starts without it; the sheet sees the views only through this.
class WebActViews
{
public:
    // What a view reports: its status line, a downloaded act file, a page text taken as the act.
    struct Handlers
    {
        std::function<void(const QString &text, bool failed)> status;
        std::function<void(const QString &path)> file;
        std::function<void(const QString &text)> page;
    };

    virtual ~WebActViews() = default;

    // A view of `url`, reporting through `handlers`; its load begins on the next turn of the event loop.
    virtual QWidget *create(const QUrl &url, const Handlers &handlers, QWidget *parent) = 0;
};

#define WebActViews_iid "org.pellanor.WebActViews/1"
Q_DECLARE_INTERFACE(WebActViews, WebActViews_iid)
