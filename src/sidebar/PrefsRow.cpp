/*
 * Builds two buttons whose menus list the languages and themes, and refills a menu whenever it is
 * about to show, so its check marks follow the current settings. A chosen entry's code is turned
 * back into a language or theme, then passed to later(), which applies it from the event loop and
 * has SettingsWatch check.
 */
#include "PrefsRow.h"

#include "Icons.h"
#include "L10n.h"
#include "SettingsWatch.h"
#include "SidebarPrefs.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

QToolButton *menuButton(const QString &symbol, const QString &text, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(TintedIcon::icon(symbol, ViewPalette::color(ThemeColors::current().secondaryInk), 12));
    b->setText(text);
    b->setToolTip(tip);
    // The button's text is only the current value, such as a language's name; this tells a screen
    // reader which setting it belongs to.
    b->setAccessibleName(tip);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setIconSize(QSize(12, 12));
    QFont f = TextStyles::font(TextStyles::Style::caption, b->font());
    f.setWeight(QFont::DemiBold);
    b->setFont(f);
    // setMenu does not take ownership: the menu is deleted with the button because the button is
    // its parent.
    b->setMenu(new QMenu(b));
    return b;
}

// The choice runs from the event loop, after the menu has closed: the window content it rebuilds holds the
// menu itself.
void later(std::function<void()> choose)
{
    // Queued on the application object, not on the row, so the call still runs if the row is
    // deleted first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [choose = std::move(choose)] {
            choose();
            SettingsWatch::shared().check();
        },
        Qt::QueuedConnection);
}

void fill(QMenu *menu, const QList<SidebarPrefs::Item> &items,
          const std::function<void(const QString &)> &pick)
{
    // Also deletes the old actions and their connections, so refilling does not make one click
    // pick twice.
    menu->clear();
    for (const SidebarPrefs::Item &item : items) {
        QAction *a = menu->addAction(item.title);
        a->setData(item.code);
        a->setCheckable(true);
        a->setChecked(item.checked);
        const QString code = item.code;
        // Holds its own copies of `pick` and `code`, as the list of items may be gone when the
        // entry is clicked.
        QObject::connect(a, &QAction::triggered, menu, [pick, code] { pick(code); });
    }
}

} // namespace

PrefsRow::PrefsRow(QWidget *parent)
    : QWidget(parent),
      m_language(menuButton(u"globe"_s, Langs::name(Langs::current()), L(u"language"_s), this)),
      m_theme(menuButton(u"paintpalette"_s, AppThemes::name(AppThemes::current()), L(u"theme"_s), this))
{
    setObjectName(u"prefsRow"_s);
    m_language->setObjectName(u"languageMenu"_s);
    m_theme->setObjectName(u"themeMenu"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_language);
    row->addWidget(m_theme);
    row->addStretch(1);
    connect(languageMenu(), &QMenu::aboutToShow, this, &PrefsRow::rebuildLanguageMenu);
    connect(themeMenu(), &QMenu::aboutToShow, this, &PrefsRow::rebuildThemeMenu);
    // Filled once now as well, so the menus have entries before they are first opened.
    rebuildLanguageMenu();
    rebuildThemeMenu();
}

QMenu *PrefsRow::languageMenu() const
{
    return m_language->menu();
}

QMenu *PrefsRow::themeMenu() const
{
    return m_theme->menu();
}

void PrefsRow::rebuildLanguageMenu()
{
    fill(languageMenu(), SidebarPrefs::languages(), [](const QString &code) {
        // A code that matches no language changes nothing.
        if (const std::optional<Lang> lang = Langs::fromCode(code))
            later([lang = *lang] { SidebarPrefs::chooseLanguage(lang); });
    });
}

void PrefsRow::rebuildThemeMenu()
{
    fill(themeMenu(), SidebarPrefs::themes(), [](const QString &raw) {
        if (const std::optional<AppTheme> theme = AppThemes::fromRaw(raw))
            later([theme = *theme] { SidebarPrefs::chooseTheme(theme); });
    });
}
