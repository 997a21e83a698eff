#pragma once

#include <QFont>

// The named text styles of the views, sized relative to the application font so that the user's font size
// setting scales every view alike.
namespace TextStyles {
enum class Style
{
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    caption,
    caption2
};
QFont font(Style style, const QFont &base = QFont());
} // namespace TextStyles
