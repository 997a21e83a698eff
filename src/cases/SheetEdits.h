#pragma once

#include <QString>
#include <optional>

// A sheet whose edits are lost when it closes any way but its own Save: its window asks before it lets it go
// (closing the window, quitting); an orderly quit without a window to ask does what the sheet's Save does
// when that needs no decision, and otherwise keeps the edits as a draft where the sheet can.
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

    // Whether the sheet's Save may take the edits when nobody can be asked: nothing in them waits for the
    // user's decision.
    virtual bool savesWithoutQuestion() const { return !saveText().isEmpty(); }
    // Keeps the edits where the next start offers them, for a sheet that can; the kept file, or none with
    // the reason. The sheet stays as it is.
    virtual std::optional<QString> keepDraft(QString *reason)
    {
        if (reason)
            *reason = QStringLiteral("this sheet keeps no drafts");
        return std::nullopt;
    }
};
