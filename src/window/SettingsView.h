#pragma once

#include "SettingsModel.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class QVBoxLayout;

// The page of the settings window: language, theme and clock pickers, the reminders switch, the announced
// e-mail reminders, and the backups of the local task list with restore, create and open folder. The pickers
// show the settings as they are when the page is built; the application builds it anew when the language
// or the theme changes.
class SettingsView : public QWidget
{
    Q_OBJECT
public:
    SettingsView(TaskStore &store, WorkspaceManager *manager, Notifier *notifier, QWidget *parent = nullptr);

    SettingsModel &model() { return m_model; }

    QComboBox *languagePicker() const { return m_language; }
    QComboBox *themePicker() const { return m_theme; }
    QComboBox *clockPicker() const { return m_clock; }
    QCheckBox *notifySwitch() const { return m_notify; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *openFolderButton() const { return m_openFolder; }
    // The restore buttons of the listed backups, in list order.
    QList<QPushButton *> restoreButtons() const;

    // Reads the backup list again and shows it (done each time the window is shown).
    void refreshBackups();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildSoonRow();

    SettingsModel m_model;
    QComboBox *m_language;
    QComboBox *m_theme;
    QComboBox *m_clock;
    QCheckBox *m_notify;
    QWidget *m_list;
    QVBoxLayout *m_rows;
    QPushButton *m_create;
    QPushButton *m_openFolder;
};
