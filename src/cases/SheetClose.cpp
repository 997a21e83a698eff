/*
 * Clears the controller's sheet, then rejects a dialog still open around the view.
 */
#include "SheetClose.h"

#include "CourtController.h"

#include <QDialog>
#include <QPointer>

namespace SheetClose {

void close(QWidget *view, CourtController *court)
{
    // Clearing the sheet may delete the view.
    QPointer<QWidget> self(view);
    if (court)
        court->setSheet(std::nullopt);
    if (!self)
        return;
    if (auto *dialog = qobject_cast<QDialog *>(self->window()); dialog && dialog->isVisible())
        dialog->reject();
}

} // namespace SheetClose
