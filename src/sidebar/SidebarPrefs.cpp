/*
 * Builds each menu list by comparing every language or theme with the current one, read once
 * beforehand. Choosing an item writes the setting first and then requests the widget reload, so
 * the new value is in place by then.
 */
#include "SidebarPrefs.h"

#include "WidgetReload.h"

namespace SidebarPrefs {

QList<Item> languages()
{
    const Lang current = Langs::current();
    QList<Item> out;
    for (Lang lang : Langs::all())
        out.append({Langs::code(lang), Langs::name(lang), lang == current});
    return out;
}

QList<Item> themes()
{
    const AppTheme current = AppThemes::current();
    QList<Item> out;
    for (AppTheme theme : AppThemes::all())
        out.append({AppThemes::raw(theme), AppThemes::name(theme), theme == current});
    return out;
}

void chooseLanguage(Lang lang)
{
    Langs::setCurrent(lang);
    WidgetReload::request();
}

void chooseTheme(AppTheme theme)
{
    AppThemes::setCurrent(theme);
    WidgetReload::request();
}

} // namespace SidebarPrefs
