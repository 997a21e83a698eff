#pragma once

#include "MatrixTask.h"

#include "TaskStore.h"
#include <QDialog>

#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The sheet that edits one task: title, quadrant, due date and time, notes. It works on a copy; nothing
// reaches the store before Save (which replaces the task, if it still exists) or Delete. Opened window-modal
// with open().
class TaskEditor : public QDialog
{
    Q_OBJECT
public:
    TaskEditor(TaskStore *store, const MatrixTask &task, QWidget *parent = nullptr);

    // The working copy as the fields show it now.
    MatrixTask copy() const { return m_task; }
    bool hasDue() const;

    QLineEdit *titleField() const { return m_title; }
    QComboBox *quadrantPicker() const { return m_quadrant; }
    QCheckBox *dueSwitch() const { return m_hasDue; }
    QDateTimeEdit *duePicker() const { return m_when; }
    QPlainTextEdit *notesField() const { return m_notes; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }

    void save();
    void deleteTask();

    // The date-and-time pattern of a locale's short formats, with a four-digit year.
    static QString pickerFormat(const QLocale &locale);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showDue(bool on);
    void fitNotes();
    // The height follows the content; the width stays.
    void fitHeight();

    QPointer<TaskStore> m_store;
    MatrixTask m_task;
    QLineEdit *m_title;
    QComboBox *m_quadrant;
    QCheckBox *m_hasDue;
    QLabel *m_whenLabel;
    QDateTimeEdit *m_when;
    QPlainTextEdit *m_notes;
    QPushButton *m_delete;
    QPushButton *m_cancel;
    QPushButton *m_save;
};
