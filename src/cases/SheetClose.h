#pragma once

class CourtController;
class QWidget;

// How the views of the intake controller's sheet leave it: the controller's sheet is cleared (its host closes
// the dialog and the next waiting review follows); a dialog without such a host is closed here.
namespace SheetClose {
void close(QWidget *view, CourtController *court);
}
