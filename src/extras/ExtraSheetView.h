#pragma once

#include "ExtraSheet.h"
#include "ExtraSheetModel.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Workspace;

// The calendar-link or feedback sheet of a main window: a window-modal dialog over its model. Its state
// lives only while it is shown; reopening starts again from the stored link and the profile's e-mail.
class ExtraSheetView : public QDialog
{
    Q_OBJECT
public:
    ExtraSheetView(ExtraSheet kind, const Workspace &workspace, QWidget *parent,
                   ExtraSheetModel::Servers servers = ExtraSheetModel::Servers::standard());

    // Shows the sheet over `window` for its workspace, in place of any calendar or feedback sheet it shows.
    static ExtraSheetView *present(ExtraSheet kind, QWidget *window, const Workspace &workspace);

    ExtraSheetModel *model() const { return m_model; }

private:
    void buildCalendar(class QVBoxLayout *column);
    void buildFeedback(class QVBoxLayout *column);
    QLabel *hintLabel(const QString &text);
    void refresh();

    ExtraSheetModel *m_model;
    QLineEdit *m_link = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_make = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLineEdit *m_email = nullptr;
    QPushButton *m_send = nullptr;
    QLabel *m_note = nullptr;
};
