#pragma once

#include <QIcon>

// The application's own icon, carried in the program so that every window has it even when the program is
// not installed (an installed one also finds it in the icon theme as "velmora").
class AppIcon
{
public:
    static QIcon icon();
    static constexpr const char *themeName = "velmora";
};
