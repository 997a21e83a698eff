#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <optional>

// A placed widget on the desktop: a frameless window below the others with the widget's rounded container and
// its current view inside. It is moved by dragging and offers its menu on a right click.
class WidgetWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int radius = 20;
    static constexpr int padding = 12;

    explicit WidgetWindow(QWidget *parent = nullptr);

    // Shows `view` (taking it over) in place of the previous one.
    void setContent(QWidget *view, const QColor &background, bool dark);
    QWidget *content() const { return m_content; }
    QColor background() const { return m_background; }
    // Moves the window back inside the screen it is on (the nearest one when it is on none), as far as it
    // fits.
    void keepOnScreen();
    bool isDark() const { return m_dark; }

Q_SIGNALS:
    void moved(const QPoint &topLeft);
    void menuRequested(const QPoint &globalPos);
    // The window was closed (by the window manager: Alt+F4, its close button; or by the application's quit).
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QWidget> m_content;
    QColor m_background;
    bool m_dark = false;
    std::optional<QPoint> m_grab; // where the drag started, relative to the window
};
