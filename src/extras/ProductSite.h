#pragma once

#include <QString>
#include <QUrl>

// The product's web address, a setting of the build: the base of the download, privacy and terms pages and of
// calendar links made on the default server. Unless the build names it, it is the default server's address
// without its port.
namespace ProductSite {
QString address();
// The address followed by `path` ("/download/linux").
QUrl page(const QString &path);
} // namespace ProductSite
