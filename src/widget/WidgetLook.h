#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

// What both widgets share of the theme: the container behind them, their light or dark drawing, and the
// caption fonts of their texts. Read from the current theme on every call.
namespace WidgetLook {
// The theme's panel colour, nearly opaque so that the desktop barely shows through.
QColor containerBackground();
bool isDark();
QPalette palette();
// Right to left for the Arabic interface.
Qt::LayoutDirection direction();
// A caption style with a weight of its own ("caption bold", "caption2 semibold").
QFont caption(const QFont &base, QFont::Weight weight = QFont::Normal);
QFont caption2(const QFont &base, QFont::Weight weight = QFont::Normal);
} // namespace WidgetLook
