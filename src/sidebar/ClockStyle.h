#pragma once

#include <QList>
#include <QString>
#include <optional>

// The faces of the desk clock beside the sidebar's date. The choice is one shared setting ("clock"), written
// by the clock's menus, the settings window and the launch flags; "off" hides the clock.
enum class ClockStyle
{
    retro,
    flip,
    analog,
    nixie,
    minimal,
    off
};

namespace ClockStyles {
const QList<ClockStyle> &all();
// The only styles the menus offer and the only faces the clock draws.
const QList<ClockStyle> &offered();
QString raw(ClockStyle style);
std::optional<ClockStyle> fromRaw(const QString &raw); // exact, case-sensitive
QString name(ClockStyle style);                        // "clock." + raw, in the interface language

QString key();        // "clock"
QString defaultRaw(); // "retro"
// The stored string as it stands (any text; the default when absent or not a string).
QString stored();
void store(ClockStyle style);
// The face a stored string shows: the named style when it is offered, else retro; off stays off.
ClockStyle shown(const QString &stored);
// Whether a menu ticks `style` for the stored string: only an exact match does.
bool isChecked(const QString &stored, ClockStyle style);
} // namespace ClockStyles
