#pragma once

class QDragMoveEvent;
class QDropEvent;

// How the hearings page and the postponement's drop zone take files dragged in from a file manager: a drag of
// links that allows a copy, taken as a copy whatever the source proposes (the files are copied in, never
// moved).
namespace FileDrop {
bool takes(const QDropEvent *event);
// Accepts an entering or moving drag as a copy when it is taken, turns it away otherwise; returns which.
bool acceptCopy(QDragMoveEvent *event);
} // namespace FileDrop
