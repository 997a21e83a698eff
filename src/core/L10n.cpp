#include "L10n.h"
#include "Numerals.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QResource>

#include <array>
#include <mutex>

// The table is a resource of a static library, so it must be registered by hand.
static void initCoreResources()
{
    Q_INIT_RESOURCE(core);
}

namespace {

// The table as it is written, read once (from the program's own bytes: the resource is stored uncompressed);
// empty when it is missing or broken, since a broken table is no table: every lookup shows its key.
const QJsonObject &document()
{
    static const QJsonObject root = [] {
        initCoreResources();
        const QJsonObject doc =
            QJsonDocument::fromJson(QResource(QStringLiteral(":/pellanor/strings.json")).uncompressedData())
                .object();
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (!it.value().isObject())
                return QJsonObject();
            const QJsonObject langs = it.value().toObject();
            for (auto l = langs.begin(); l != langs.end(); ++l)
                if (!l.value().isString())
                    return QJsonObject();
        }
        return doc;
    }();
    return root;
}

constexpr size_t languageCount = 16;
static_assert(static_cast<size_t>(Lang::hi) + 1 == languageCount);

// One language's texts, key -> text, made the first time that language is asked for: a launch needs one
// language (and the fallbacks only for a key its language lacks), not the whole table.
const QHash<QString, QString> &language(Lang lang)
{
    static std::array<std::once_flag, languageCount> made;
    static std::array<QHash<QString, QString>, languageCount> texts;
    const auto index = static_cast<size_t>(lang);
    std::call_once(made.at(index), [lang, index] {
        const QString code = Langs::code(lang);
        const QJsonObject &root = document();
        QHash<QString, QString> &out = texts.at(index);
        out.reserve(root.size());
        for (auto it = root.begin(); it != root.end(); ++it) {
            const QJsonValue text = it.value().toObject().value(code);
            if (text.isString())
                out.insert(it.key(), text.toString());
        }
    });
    return texts.at(index);
}

// Where a text is looked for, in order: the language asked for, then English, then Russian.
std::array<Lang, 3> fallbackOrder(Lang lang)
{
    return {lang, Lang::en, Lang::ru};
}

} // namespace

namespace L10n {

const Table &table()
{
    static const Table t = [] {
        const QJsonObject &root = document();
        Table out;
        out.reserve(root.size());
        for (auto it = root.begin(); it != root.end(); ++it) {
            QHash<QString, QString> texts;
            const QJsonObject langs = it.value().toObject();
            for (auto l = langs.begin(); l != langs.end(); ++l)
                texts.insert(l.key(), l.value().toString());
            out.insert(it.key(), texts);
        }
        return out;
    }();
    return t;
}

QString lookup(const Table &table, const QString &key, Lang lang)
{
    const auto entry = table.constFind(key);
    if (entry == table.constEnd())
        return key;
    for (const Lang l : fallbackOrder(lang)) {
        const auto text = entry->constFind(Langs::code(l));
        if (text != entry->constEnd())
            return *text;
    }
    return key;
}

QString text(const QString &key, Lang lang)
{
    for (const Lang l : fallbackOrder(lang)) {
        const QHash<QString, QString> &texts = language(l);
        const auto found = texts.constFind(key);
        if (found != texts.constEnd())
            return *found;
    }
    return key;
}

int pluralIndex(qint64 n, Lang lang)
{
    const qint64 mod10 = n % 10, mod100 = n % 100; // signed remainders, as the rules are written
    const bool few =
        (mod10 == 2 || mod10 == 3 || mod10 == 4) && !(mod100 == 12 || mod100 == 13 || mod100 == 14);
    switch (lang) {
    case Lang::ru:
    case Lang::uk:
        if (mod10 == 1 && mod100 != 11)
            return 0;
        return few ? 1 : 2;
    case Lang::pl:
        if (n == 1)
            return 0;
        return few ? 1 : 2;
    case Lang::fr:
        return n > 1 ? 1 : 0;
    default:
        return n == 1 ? 0 : 1;
    }
}

QString pluralForm(const QString &forms, qint64 n, Lang lang)
{
    const QStringList parts = forms.split(u'|');
    const int index = std::min<int>(pluralIndex(n, lang), parts.size() - 1);
    QString form = parts.at(index);
    return form.replace(QStringLiteral("%d"), Numerals::number(n, lang));
}

} // namespace L10n

void L10n::preload()
{
    document();
}

QString L(const QString &key)
{
    return L10n::text(key, Langs::current());
}

QString Lplural(const QString &key, qint64 n)
{
    const Lang lang = Langs::current();
    return L10n::pluralForm(L10n::text(key, lang), n, lang);
}
