#pragma once

#include "CourtSheet.h"
#include "WindowContext.h"

#include <QDialog>

class QVBoxLayout;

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

private:
    QWidget *build();
    QWidget *placeholder();

    CourtSheet m_kind;
    WindowContext m_context;
    QWidget *m_content = nullptr;
};
