#pragma once

#include <QWidget>

class QMenu;
class QToolButton;

// The sidebar's language and theme menus. Choosing an item writes the shared setting and asks the widgets to
// reload; every window then builds its content anew in the new language or theme.
class PrefsRow : public QWidget
{
    Q_OBJECT
public:
    explicit PrefsRow(QWidget *parent = nullptr);

    QToolButton *languageButton() const { return m_language; }
    QToolButton *themeButton() const { return m_theme; }
    QMenu *languageMenu() const;
    QMenu *themeMenu() const;

    // Fill the menus for the settings as they stand (done each time a menu opens).
    void rebuildLanguageMenu();
    void rebuildThemeMenu();

private:
    QToolButton *m_language;
    QToolButton *m_theme;
};
