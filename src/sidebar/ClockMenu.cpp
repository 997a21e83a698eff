#include "ClockMenu.h"

#include "ClockStyle.h"
#include "SettingsWatch.h"

ClockMenu::ClockMenu(QWidget *parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("clockMenu"));
    connect(this, &QMenu::aboutToShow, this, &ClockMenu::rebuild);
    rebuild();
}

void ClockMenu::rebuild()
{
    clear();
    const QString stored = ClockStyles::stored();
    for (ClockStyle style : ClockStyles::offered()) {
        if (style == ClockStyle::off)
            addSeparator();
        QAction *action = addAction(ClockStyles::name(style));
        action->setData(ClockStyles::raw(style));
        // The menu's own tick mark; a stored style that is not offered ticks nothing.
        action->setCheckable(true);
        action->setChecked(ClockStyles::isChecked(stored, style));
        connect(action, &QAction::triggered, this, [style] {
            ClockStyles::store(style);
            // Every clock and date block follows at once, not only when the folder watch fires.
            SettingsWatch::shared().check();
        });
    }
}
