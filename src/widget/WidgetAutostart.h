#pragma once

#include <QString>

// The user's autostart entry that starts the widget host at login (XDG autostart folder). It is there while
// at least one widget is placed. An entry the user switched off in the desktop's settings stays as it is:
// it is neither switched on again nor removed.
class WidgetAutostart
{
public:
    // `program`: the host program the entry starts.
    explicit WidgetAutostart(QString program);

    static QString defaultFile();
    QString file() const { return m_file; }
    void setFile(const QString &path) { m_file = path; }

    // Writes or removes the entry for whether widgets are placed; false when the folder cannot be written.
    bool update(bool widgetsPlaced) const;
    // Whether the entry at `file()` was switched off by the user.
    bool isSwitchedOff() const;
    // The entry's text.
    QString entry() const;

private:
    QString m_program;
    QString m_file;
};
