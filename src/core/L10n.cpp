#include "L10n.h"
#include "Numerals.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

// The table is a resource of a static library, so it must be registered by hand.
static void initCoreResources()
{
    Q_INIT_RESOURCE(core);
}

namespace L10n {

const Table &table()
{
    static const Table t = [] {
        initCoreResources();
        Table out;
        QFile f(QStringLiteral(":/pellanor/strings.json"));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
        const QJsonObject root = doc.object();
        out.reserve(root.size());
        for (auto it = root.begin(); it != root.end(); ++it) {
            if (!it.value().isObject())
                return Table(); // a broken table is no table: every lookup shows its key
            QHash<QString, QString> texts;
            const QJsonObject langs = it.value().toObject();
            for (auto l = langs.begin(); l != langs.end(); ++l) {
                if (!l.value().isString())
                    return Table();
                texts.insert(l.key(), l.value().toString());
            }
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
    for (const QString &code : {Langs::code(lang), QStringLiteral("en"), QStringLiteral("ru")}) {
        const auto text = entry->constFind(code);
        if (text != entry->constEnd())
            return *text;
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

QString L(const QString &key)
{
    return L10n::lookup(L10n::table(), key, Langs::current());
}

QString Lplural(const QString &key, qint64 n)
{
    const Lang lang = Langs::current();
    return L10n::pluralForm(L10n::lookup(L10n::table(), key, lang), n, lang);
}
