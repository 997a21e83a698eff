#pragma once

#include <QString>

// A sheet whose edits are lost when it closes any way but its own Save: its window asks before it lets it go
// (closing the window, quitting), and an orderly quit without a window to ask does what the sheet's Save
// does.
class SheetEdits
{
public:
    virtual ~SheetEdits() = default;

    virtual bool hasUnsavedEdits() const = 0;
    // The text of the sheet's own save button; empty while the edits cannot be saved as they stand.
    virtual QString saveText() const = 0;
    // What the sheet's save button does, and its Cancel button; either closes the sheet.
    virtual void saveEdits() = 0;
    virtual void discardEdits() = 0;
    // Whether Escape asks first too; otherwise it discards, as the sheet's Cancel does.
    virtual bool asksOnEscape() const = 0;
};
