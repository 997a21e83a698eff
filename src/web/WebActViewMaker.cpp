#include "WebActViewMaker.h"

#include "WebActView.h"

#include <QTimer>

QWidget *WebActViewMaker::create(const QUrl &url, const Handlers &handlers, QWidget *parent)
{
    auto *view = new WebActView(url, parent);
    QObject::connect(view, &WebActView::statusChanged, view, handlers.status);
    QObject::connect(view, &WebActView::fileDownloaded, view, handlers.file);
    QObject::connect(view, &WebActView::pageTextAccepted, view, handlers.page);
    // On the next turn of the event loop, once whoever opened the sheet has set it up.
    QTimer::singleShot(0, view, &WebActView::begin);
    return view;
}
