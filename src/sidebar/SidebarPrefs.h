#pragma once

#include "AppTheme.h"
#include "Lang.h"

#include <QList>
#include <QString>

// The sidebar's language and theme menus as data, and what choosing an item does: the shared setting is
// written (also when it already holds that value) and the widgets are asked to reload. The windows follow the
// setting on their own.
namespace SidebarPrefs {

struct Item
{
    QString code; // the raw value written
    QString title;
    bool checked = false;
};

// Every language by its own name, in menu order, the current one checked.
QList<Item> languages();
// Every theme by its name in the interface language, the current one checked.
QList<Item> themes();

void chooseLanguage(Lang lang);
void chooseTheme(AppTheme theme);

} // namespace SidebarPrefs
