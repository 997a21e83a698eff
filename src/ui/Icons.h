#pragma once

#include <QIcon>
#include <QString>

// Icons by the symbol names the views use ("calendar", "bolt.fill"): our own drawings for the symbols the
// icon themes lack or show as something else, otherwise the desktop's icon theme with the bundled Breeze
// icons as fallback, so every symbol has a picture on any desktop. Views show them through TintedIcon, in
// their colour.
namespace Icons {
// Registers the bundled theme once and picks its light or dark set for the current colour theme; call before
// the first window is shown and after the theme changes. Safe to call again.
void install();
// The path of our own drawing of a symbol; empty when the icon theme provides it.
QString ownFile(const QString &symbol);
QIcon icon(const QString &symbol);
// What the icons are drawn from, for a picture kept between runs: this program and the icon themes as they
// stand on disk now. Two runs with the same stamp draw every symbol alike.
QByteArray stamp();
// The freedesktop names tried for a symbol, best first; empty for an unknown symbol.
QStringList themeNames(const QString &symbol);
} // namespace Icons
