#include "FuzzTargets.h"

#include "BinaryPlist.h"
#include "WebArchiveReader.h"

#include <QSet>

namespace {

// Every object reachable from the root through dictionaries, taken as a dictionary, a string and data: a
// damaged list may point anywhere, in circles too.
void walk(const BinaryPlist &plist)
{
    QList<qint64> next{plist.root()};
    QSet<qint64> seen;
    while (!next.isEmpty() && seen.size() < 10000) {
        const qint64 ref = next.takeLast();
        if (seen.contains(ref))
            continue;
        seen.insert(ref);
        plist.string(ref);
        plist.data(ref);
        if (const auto dictionary = plist.dictionary(ref))
            for (const qint64 child : *dictionary)
                next.append(child);
    }
}

} // namespace

QString FuzzTargets::webarchive(QByteArrayView input)
{
    const QByteArray bytes = input.toByteArray();
    BinaryPlist::looksLikeBinaryPlist(bytes);
    BinaryPlist plist;
    if (plist.load(bytes))
        walk(plist);
    const ActResult result = WebArchiveReader::read(bytes);
    if (!result.ok() && !result.text.isEmpty())
        return QStringLiteral("a failed read came with text");
    return {};
}
