#pragma once

#include <QString>

// The folder a file dialog starts in: the user's documents folder when there is one, else the home folder,
// so that a dialog never opens at the root or in whatever folder the program was started from.
class DialogFolder
{
public:
    static QString start();
};
