/*
 * takes() tests a drag for links and a permitted copy without changing the event; acceptCopy()
 * writes that verdict into it.
 */
#include "FileDrop.h"

#include <QDragMoveEvent>
#include <QMimeData>

bool FileDrop::takes(const QDropEvent *event)
{
    return event->mimeData() && event->mimeData()->hasUrls() && (event->possibleActions() & Qt::CopyAction);
}

bool FileDrop::acceptCopy(QDragMoveEvent *event)
{
    if (!takes(event)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}
