#pragma once

#include "CourtSheet.h"
#include "WindowContext.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <functional>

class QVBoxLayout;
class SheetEdits;

// The window's sheet for one value of its intake controller's sheet: a window-modal dialog opened with
// open(). The main window opens and closes it as the controller's sheet changes; every way the user leaves it
// ends in the controller's sheet being cleared (MainView), so the next waiting review can follow.
class CourtSheetView : public QDialog
{
    Q_OBJECT
public:
    CourtSheetView(const CourtSheet &kind, const WindowContext &context, QWidget *parent);

    const CourtSheet &kind() const { return m_kind; }
    const WindowContext &context() const { return m_context; }
    // The view shown for the kind.
    QWidget *content() const { return m_content; }

    // The title of the sheet of `kind`, in the interface language.
    static QString title(const CourtSheet &kind);

    // The view's edits that only its own Save keeps (the case card's, the act review's); null for the others.
    SheetEdits *edits() const;
    bool hasUnsavedEdits() const;
    // The first sheet shown in `window` whose edits would be lost, or null.
    static CourtSheetView *editedSheet(const QWidget *window);
    // Asks Save / Discard / Cancel over the sheet. `then` learns whether the sheet has gone (saved or
    // discarded); after Cancel it stays with its edits.
    void askToKeepEdits(std::function<void(bool gone)> then);
    QMessageBox *editsQuestion() const { return m_question; }
    // What became of a sheet's edits at a quit without a question.
    struct Kept
    {
        enum class Way
        {
            saved, // by the sheet's own Save
            draft, // in `where`, offered at the next start
            lost   // nothing could keep them: `where` says why
        };
        Way way = Way::saved;
        QString where;
    };
    // No one to ask: the edits are saved when the sheet's Save can take them without a decision, else kept
    // as a draft, or lost when no draft can be written. A sheet that is not saved stays until the quit.
    Kept keepEditsWithoutQuestion();
    // Closed on the controller's word: nothing to ask.
    void closeQuietly();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *build();
    QWidget *placeholder();

    CourtSheet m_kind;
    WindowContext m_context;
    QWidget *m_content = nullptr;
    QPointer<QMessageBox> m_question;
    std::function<void(bool gone)> m_then;
    bool m_quiet = false;
};
