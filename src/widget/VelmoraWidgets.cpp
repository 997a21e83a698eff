/*
 * Hands out pointers to its own member descriptors, valid while this object lives, and routes
 * intents by action name.
 */
#include "VelmoraWidgets.h"

#include "ToggleTaskIntent.h"

QList<const WidgetDescriptor *> VelmoraWidgets::widgets() const
{
    return {&m_hearings, &m_tasks};
}

bool VelmoraWidgets::perform(const WidgetIntent &intent)
{
    if (intent.action == ToggleTaskIntent::action)
        return ToggleTaskIntent::perform(intent.parameter);
    return false;
}
