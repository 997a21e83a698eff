#pragma once

#include <QDateTime>
#include <QString>

// One reminder waiting in the notifier: shown once when the clock reaches `fireAt`.
struct ReminderRequest
{
    QString identifier; // a request with the same identifier replaces this one
    QString title;
    QString body;
    QDateTime fireAt;

    friend bool operator==(const ReminderRequest &, const ReminderRequest &) = default;
};
