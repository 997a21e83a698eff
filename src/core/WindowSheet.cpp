/*
 * Holds the shown sheet's id and emits changed() only when it differs.
 */
#include "WindowSheet.h"

WindowSheet::WindowSheet(QObject *parent) : QObject(parent) {}

void WindowSheet::show(const QString &id)
{
    if (id == m_shown)
        return;
    m_shown = id;
    Q_EMIT changed();
}
