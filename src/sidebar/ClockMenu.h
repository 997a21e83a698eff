#pragma once

#include <QMenu>

// The clock style menu: the offered faces and, after a divider, "Hide clock"; the stored style is ticked.
// Its items are built anew each time it opens, so the tick follows the setting wherever it was changed.
class ClockMenu : public QMenu
{
    Q_OBJECT
public:
    explicit ClockMenu(QWidget *parent = nullptr);

    // Fills the items for the setting as it stands now.
    void rebuild();
};
