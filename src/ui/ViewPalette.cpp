/*
 * Turns the packed RGB numbers of ThemeColors into Qt colours and builds the gradient, the glass
 * colour and the widget palette from them. Each conversion goes through color(), so channel order
 * and opacity are settled in one place. Nothing is cached here: a caller that keeps a result has
 * to ask again after the theme changes.
 */
#include "ViewPalette.h"
#include "Contrast.h"

namespace ViewPalette {

QColor color(uint32_t rgb, qreal opacity)
{
    // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x336699 gives 51, 102, 153.
    // Higher bits are masked off, so opacity comes from the argument alone.
    QColor c = QColor::fromRgb((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

QLinearGradient background(const QRectF &rect, AppTheme theme)
{
    const ThemeColors &t = ThemeColors::of(theme);
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0.0, color(t.background[0]));
    g.setColorAt(0.5, color(t.background[1]));
    g.setColorAt(1.0, color(t.background[2]));
    return g;
}

QColor glass(AppTheme theme)
{
    const ThemeColors &t = ThemeColors::of(theme);
    return color(t.glass, t.glassOpacity);
}

QColor tint(Quadrant q, AppTheme theme)
{
    return color(ThemeColors::of(theme).tint(q));
}

QPalette palette(AppTheme theme)
{
    const ThemeColors &t = ThemeColors::of(theme);
    const QColor ink = color(t.primaryInk), muted = color(t.secondaryInk), accent = color(t.accent);
    const QColor window = color(t.background[1]), base = color(t.field), glassFull = color(t.glass);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, ink);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, color(t.chip));
    p.setColor(QPalette::Text, ink);
    p.setColor(QPalette::PlaceholderText, muted);
    p.setColor(QPalette::Button, glassFull);
    p.setColor(QPalette::ButtonText, ink);
    p.setColor(QPalette::BrightText, color(t.tint(Quadrant::doNow)));
    p.setColor(QPalette::ToolTipBase, glassFull);
    p.setColor(QPalette::ToolTipText, ink);
    p.setColor(QPalette::Highlight, accent);
    // Derived from the accent, not from the theme's ink, because it is drawn on the Highlight
    // colour.
    p.setColor(QPalette::HighlightedText, color(Contrast::inkOn(t.accent)));
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::LinkVisited, accent.darker(120));
    p.setColor(QPalette::Light, glassFull.lighter(115));
    p.setColor(QPalette::Midlight, color(t.chip));
    p.setColor(QPalette::Mid, color(t.line));
    p.setColor(QPalette::Dark, color(t.line).darker(130));
    p.setColor(QPalette::Shadow, AppThemes::isDark(theme) ? color(0x000000) : color(t.line).darker(160));
    // Must come last: setColor() without a group writes all colour groups and would overwrite
    // these disabled ones.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, muted);
    return p;
}

} // namespace ViewPalette
