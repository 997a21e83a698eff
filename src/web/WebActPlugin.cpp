/*
 * Passes each request to a WebActViewMaker made for that call.
 */
#include "WebActPlugin.h"

#include "WebActViewMaker.h"

WebActViews::View *WebActPlugin::create(const QUrl &url, const Handlers &handlers, QWidget *parent)
{
    return WebActViewMaker().create(url, handlers, parent);
}
