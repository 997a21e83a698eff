#pragma once

#include <QString>

// The two sections of a main window. The shown one is one application setting ("section"), shared by every
// main window and kept across restarts.
enum class AppSection
{
    hearings,
    matrix
};

namespace AppSections {
QString raw(AppSection section);
// Anything but "matrix" is the hearings section.
AppSection fromRaw(const QString &raw);
QString key(); // "section"
AppSection stored();
void store(AppSection section);
} // namespace AppSections
