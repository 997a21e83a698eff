/*
 * Builds page addresses on the configured product site or, failing that, on the default server.
 */
#include "ProductSite.h"

#include "CloudConfig.h"

namespace ProductSite {

QString address()
{
    const QString configured = QStringLiteral(PELLANOR_PRODUCT_SITE);
    if (!configured.isEmpty())
        return configured;
    QUrl server(CloudConfig::defaultURL());
    // Port -1 means no explicit port.
    server.setPort(-1);
    return server.toString(QUrl::StripTrailingSlash);
}

QUrl page(const QString &path)
{
    // Joined as plain text, so `path` needs its leading slash.
    return QUrl(address() + path);
}

} // namespace ProductSite
