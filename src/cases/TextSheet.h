#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class CourtController;
class QPlainTextEdit;
class QPushButton;

// The sheet for the pasted text of a court act: an editor, Paste (replaces the text with the clipboard's),
// Cancel and Recognise (the default button; enabled while the text holds more than white space). Recognising
// closes the sheet, then hands the text as typed to the intake controller for `target`.
class TextSheet : public QWidget
{
    Q_OBJECT
public:
    TextSheet(std::optional<QUuid> target, CourtController *court, QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    QPushButton *pasteButton() const { return m_paste; }
    QPushButton *parseButton() const { return m_parse; }
    QPushButton *cancelButton() const { return m_cancel; }

    void paste();
    void recognise();
    void cancel();

private:
    std::optional<QUuid> m_target;
    QPointer<CourtController> m_court;
    QPlainTextEdit *m_editor;
    QPushButton *m_paste;
    QPushButton *m_cancel;
    QPushButton *m_parse;
    bool m_done = false;
};
