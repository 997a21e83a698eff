#pragma once

#include <QWidget>

class QVBoxLayout;

// The application's settings window: one fixed-size window, opened from the menus and the tray, rebuilt in
// the new language and theme like every other window. Its rows come with the settings page.
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int width = 520;
    static constexpr int height = 500;

    explicit SettingsWindow(QWidget *parent = nullptr);

    // Builds the content again in the current language and theme.
    void rebuild();
    QWidget *content() const { return m_content; }

    static QString title();

private:
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
};
