#pragma once

#include <QByteArray>
#include <QMargins>
#include <QRect>

#include <optional>

// Where a window goes on the screen's available area (the screen less its panels): a saved place larger than
// the area is shrunk to it, then moved inside, and a new window opens inside it. Frames include the window
// manager's decorations.
namespace WindowPlace {

// `frame` shrunk to fit `available`, then moved the least that puts it inside.
QRect fitted(const QRect &frame, const QRect &available);
// A new window's frame of `size` (shrunk to fit): one step below and beside `from`, the window it was opened
// from, or centred on the area when there is none; back at the area's top corner when the step leaves no
// room.
QRect opened(const QSize &size, const QRect &available, const std::optional<QRect> &from = std::nullopt,
             bool rightToLeft = false);
// The decorations around the window as a saved place (QWidget::saveGeometry) records them: the difference
// between its frame and its inner geometry. Nothing when the bytes are not such a place.
std::optional<QMargins> savedMargins(const QByteArray &saved);

constexpr int cascadeStep = 28;

} // namespace WindowPlace
