#pragma once

#include "CaseActions.h"

class QMenu;

// The menu of one case, shown by the row's ellipsis button and as the row's context menu: open the card or
// the last act, add an act from a file, a link or text, enter a hearing by hand, archive, copy to another
// profile, delete. Each entry carries its string key as data.
class CaseMenu
{
public:
    static void fill(QMenu &menu, const CourtCase &c, const CaseActions &actions);
};
