#pragma once

#include <QIcon>
#include <QString>

// Icons by the symbol names the views use ("calendar", "bolt.fill"), drawn from the desktop's icon theme with
// the bundled Breeze icons as fallback, so every symbol has a picture on any desktop.
namespace Icons {
// Registers the bundled theme once; call before the first window is shown. Safe to call again.
void install();
QIcon icon(const QString &symbol);
// The freedesktop names tried for a symbol, best first; empty for an unknown symbol.
QStringList themeNames(const QString &symbol);
} // namespace Icons
