/*
 * Answers from the theme or language current at the time of the call and stores nothing, so a
 * colour or font handed out earlier does not follow a later change.
 */
#include "WidgetLook.h"

#include "Lang.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

namespace WidgetLook {

QColor containerBackground()
{
    return ViewPalette::color(ThemeColors::current().glass, 0.92);
}

bool isDark()
{
    return AppThemes::isDark(AppThemes::current());
}

QPalette palette()
{
    return ViewPalette::palette(AppThemes::current());
}

Qt::LayoutDirection direction()
{
    return Langs::current() == Lang::ar ? Qt::RightToLeft : Qt::LeftToRight;
}

QFont caption(const QFont &base, QFont::Weight weight)
{
    QFont f = TextStyles::font(TextStyles::Style::caption, base);
    // Set after the style's font is made, so the caller's weight replaces the style's own.
    f.setWeight(weight);
    return f;
}

QFont caption2(const QFont &base, QFont::Weight weight)
{
    QFont f = TextStyles::font(TextStyles::Style::caption2, base);
    f.setWeight(weight);
    return f;
}

} // namespace WidgetLook
