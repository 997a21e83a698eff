#pragma once

#include <QString>

// Which of the two small sheets of a main window is shown: the hearings calendar link or the feedback form.
enum class ExtraSheet
{
    calendar,
    feedback
};

namespace ExtraSheets {
// "calendar", "feedback": the sheet's identity.
QString id(ExtraSheet sheet);
} // namespace ExtraSheets
