/*
 * Looks words up in a Hunspell dictionary and turns its text analyses into base form, word kind
 * and gender. The public methods share one State and take its lock before dictionary() loads the
 * files on first need. setFolders() drops what was loaded, so the next call searches again.
 */
#include "Lexicon.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <hunspell.hxx>

#include <memory>

namespace {

const QStringList &systemFolders()
{
    static const QStringList folders = {u"/usr/share/hunspell"_qs, u"/usr/local/share/hunspell"_qs,
                                        u"/usr/share/myspell/dicts"_qs, u"/usr/share/myspell"_qs};
    return folders;
}

struct State
{
    QMutex lock;
    QStringList folders = systemFolders();
    bool tried = false;
    std::unique_ptr<Hunspell> dictionary;
};

State &state()
{
    static State s;
    return s;
}

// Called with the lock held.
Hunspell *dictionary(State &s)
{
    if (!s.tried) {
        // Set before the search, so a system without the dictionary is searched once and not at
        // every look-up; setFolders() clears it.
        s.tried = true;
        for (const QString &folder : std::as_const(s.folders)) {
            const QString aff = QDir(folder).filePath(u"ru_RU.aff"_qs);
            const QString dic = QDir(folder).filePath(u"ru_RU.dic"_qs);
            if (QFileInfo::exists(aff) && QFileInfo::exists(dic)) {
                s.dictionary = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                                          QFile::encodeName(dic).constData());
                break;
            }
        }
    }
    return s.dictionary.get();
}

// An analysis holds "name:value" fields parted by spaces: from "st:дом fl:K" the name "st" gives
// "дом". A missing field gives an empty string.
QString field(const std::string &analysis, const char *name)
{
    const std::string key = std::string(name) + ':';
    const auto at = analysis.find(key);
    if (at == std::string::npos)
        return {};
    const auto from = at + key.size();
    const auto to = analysis.find(' ', from);
    return QString::fromStdString(
        analysis.substr(from, to == std::string::npos ? std::string::npos : to - from));
}

} // namespace

QList<Lexicon::Entry> Lexicon::readings(const QString &word)
{
    State &s = state();
    // Held until the return, because setFolders() on another thread would otherwise destroy the
    // dictionary while it is in use.
    const QMutexLocker locker(&s.lock);
    Hunspell *h = dictionary(s);
    if (!h || word.isEmpty())
        return {};
    const std::string w = word.toStdString();
    QList<Entry> out;
    for (const std::string &analysis : h->analyze(w)) {
        Entry e;
        e.base = field(analysis, "st");
        if (e.base.isEmpty())
            continue;
        // The affix classes of the Russian dictionary: A adjectives, I feminine nouns in -а/-я, K and N the
        // other nouns (N the feminine ones in -ь), G surnames.
        const QString flags = field(analysis, "fl");
        // A is tested first, so flags with both A and K make an adjective; no flags at all leave
        // the kind unknown.
        if (flags.contains(u'A'))
            e.kind = Kind::adjective;
        else if (flags.contains(u'K') || flags.contains(u'I') || flags.contains(u'N'))
            e.kind = Kind::noun;
        else if (flags.isEmpty())
            e.kind = Kind::unknown;
        else
            e.kind = Kind::other;
        e.feminine = flags.contains(u'I') || flags.contains(u'N');
        out.append(e);
    }
    return out;
}

bool Lexicon::available()
{
    State &s = state();
    const QMutexLocker locker(&s.lock);
    return dictionary(s) != nullptr;
}

void Lexicon::setFolders(const QStringList &folders)
{
    State &s = state();
    const QMutexLocker locker(&s.lock);
    s.folders = folders.isEmpty() ? systemFolders() : folders;
    s.tried = false;
    // Without this the old dictionary would stay in use when the new folders hold none.
    s.dictionary.reset();
}
