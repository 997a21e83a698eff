/*
 * Each call makes a new WebActView and returns its View base.
 */
#include "WebActViewMaker.h"

#include "WebActView.h"

WebActViews::View *WebActViewMaker::create(const QUrl &url, const Handlers &handlers, QWidget *parent)
{
    return new WebActView(url, handlers, parent);
}
