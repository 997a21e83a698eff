#pragma once

#include <QObject>
#include <QPointer>

// Keeps an object's busy flag set while a piece of work runs, across awaits, and clears it on every way out,
// also one added later. release() clears it early, so that the last notice already shows the work as over.
// Work that finds its object gone after an await leaves the flag alone: it went with the object.
class BusyGuard
{
public:
    BusyGuard(QObject *owner, bool &flag) : m_owner(owner), m_flag(&flag) { flag = true; }
    ~BusyGuard() { release(); }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

    void release()
    {
        if (m_owner)
            *m_flag = false;
        m_owner.clear();
    }

private:
    QPointer<QObject> m_owner;
    bool *m_flag;
};
