/*
 * Derives what the program needs from a profile's address and e-mail: identity, file names, JSON
 * form and server label. Labels are built in stages: host() gives the short one, hasTwinIn()
 * detects a clash among the saved profiles, and hostAmong() then falls back to a longer form.
 */
#include "SavedProfile.h"

#include "CloudConfig.h"
#include "L10n.h"

#include <QHashFunctions>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <unicode/uchar.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Letters and numbers are judged by the first code point of each user-perceived character, so an accented
// letter written with a combining mark stays one letter, and an emoji sequence becomes one "_".
bool keeps(QStringView cluster)
{
    if (cluster.isEmpty())
        return false;
    UChar32 first = cluster.front().unicode();
    // A letter outside the basic plane is stored as two code units. Either half alone has no
    // letter property, so without joining them such letters would become "_".
    if (cluster.front().isHighSurrogate() && cluster.size() > 1 && cluster.at(1).isLowSurrogate())
        first = static_cast<UChar32>(QChar::surrogateToUcs4(cluster.front(), cluster.at(1)));
    // The numeric type also covers signs such as "½", not only decimal digits.
    return u_hasBinaryProperty(first, UCHAR_ALPHABETIC) ||
           u_getIntPropertyValue(first, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

} // namespace

QString SavedProfile::id() const
{
    return url + u'|' + email;
}

// Works cluster by cluster: "jo.k|x1" gives "jo_k_x1".
QString SavedProfile::sanitized(const QString &id)
{
    QString out;
    out.reserve(id.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, id);
    qsizetype start = 0;
    while (start < id.size()) {
        qsizetype end = finder.toNextBoundary();
        // toNextBoundary() returns -1 when it finds no further boundary; taking the rest as one
        // cluster keeps the loop moving forward.
        if (end <= start)
            end = id.size();
        const QStringView cluster = QStringView(id).mid(start, end - start);
        if (keeps(cluster))
            out += cluster;
        else
            out += u'_';
        start = end;
    }
    return out;
}

QString SavedProfile::file() const
{
    return "cases_"_L1 + sanitized(id()) + ".json"_L1;
}

QString SavedProfile::taskFile() const
{
    return "tasks_"_L1 + sanitized(id()) + ".json"_L1;
}

QString SavedProfile::host() const
{
    if (url == CloudConfig::defaultURL() || CloudConfig::oldURLs().contains(url))
        return L(u"srv.cloud"_s);
    const QUrl parsed(url, QUrl::StrictMode);
    if (parsed.isValid() && !parsed.host().isEmpty())
        return parsed.host();
    return url;
}

bool SavedProfile::hasTwinIn(const QList<SavedProfile> &saved) const
{
    const QString label = host();
    // Entries with the same address are skipped, because the list may hold this very profile.
    for (const SavedProfile &p : saved)
        if (p.url != url && p.email.compare(email, Qt::CaseInsensitive) == 0 && p.host() == label)
            return true;
    return false;
}

namespace {

// "host:port/path", the port written out also where the scheme implies it.
QString addressOf(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return url;
    // Any scheme but http gets 443 when no port is written: host "srv" with path "/a/" under https
    // gives "srv:443/a".
    const int port = parsed.port(parsed.scheme() == "http"_L1 ? 80 : 443);
    QString path = parsed.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    return parsed.host() + u':' + QString::number(port) + path;
}

} // namespace

QString SavedProfile::hostAmong(const QList<SavedProfile> &saved) const
{
    if (!hasTwinIn(saved))
        return host();
    const QString mine = addressOf(url);
    // Addresses that differ only in a trailing slash, for example, come out equal from
    // addressOf(), so only the full text tells them apart.
    for (const SavedProfile &p : saved)
        if (p.url != url && p.email.compare(email, Qt::CaseInsensitive) == 0 && addressOf(p.url) == mine)
            return url;
    return mine;
}

QJsonObject SavedProfile::toJson() const
{
    return QJsonObject{{"url"_L1, url}, {"email"_L1, email}};
}

std::optional<SavedProfile> SavedProfile::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue url = o.value("url"_L1);
    const QJsonValue email = o.value("email"_L1);
    if (!url.isString() || !email.isString())
        return std::nullopt;
    return SavedProfile{url.toString(), email.toString()};
}

// Hashes the same two fields that operator== compares, so equal profiles get equal hashes.
size_t qHash(const SavedProfile &p, size_t seed)
{
    return qHashMulti(seed, p.url, p.email);
}
