#include "L10n.h"
#include "Settings.h"
#include "TestMain.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The built-in string table, the lookup fallbacks, plural forms and the language choice.
class tst_L10n : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    static QStringList placeholders(const QString &text)
    {
        QStringList out;
        static const QRegularExpression re(u"%[d@]"_s);
        for (auto it = re.globalMatch(text); it.hasNext();)
            out.append(it.next().captured());
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        QVERIFY(!L10n::table().isEmpty());
    }
    void cleanup() { Settings::group().remove(u"lang"_s); }

    void everyKeyInEveryLanguage()
    {
        QFile f(QStringLiteral(PELLANOR_FIXTURES "/string-keys.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList keys = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // The 345 interface keys, the eight of the widget host's menu, the notice of a damaged file set
        // aside, the notice of a copy of what a quit could not save, the notice of a store file another
        // program held too long, a refused act, the two texts of checking an untrusted server's fingerprint,
        // the five of a failed save, the three of a restore that names what it replaces, the notice of an act
        // read only in part, and the five of sync: a refused file, an unexpected answer, kept edits and
        // deletions, unsent changes; the five of a changed server certificate; the three of a keyring that
        // cannot be used; the word shown while the cases are decoded; the notice that cases with an act's
        // number exist; the four of an entry typed in by hand, the file filter of court acts, the calendar
        // export's title and a failed restore; and the fourteen of a sync that says why it failed (the
        // failures of the network, the server and the keyring in plain words, since when, a confirmed
        // fingerprint the server does not show, a reminder's button);
        // the act files that did not reach the server; the notice of a restore whose files could not be
        // saved; an update that changed nothing, the three of a sheet's unsaved edits asked about before it
        // closes, and the tasks' CSV export that names them; the notice of an act review kept at a quit,
        // and the two of a quit that waits for its writes.
        QCOMPARE(keys.size(), 414);
        const auto &table = L10n::table();
        QCOMPARE(table.size(), keys.size());
        const QSet<QString> threeOnly{u"srv.install"_s, u"w.newVersion"_s};
        const QSet<QString> pluralKeys{u"cd.days"_s, u"prof.removeUnsent"_s, u"db.filesOwed"_s};
        for (const QString &key : keys) {
            QVERIFY2(table.contains(key), qPrintable(key));
            const auto &texts = table[key];
            const QString en = texts.value(u"en"_s);
            const QStringList expected = placeholders(en);
            const int languages = threeOnly.contains(key) ? 3 : 16;
            QVERIFY2(texts.size() == languages, qPrintable(key));
            for (auto it = texts.begin(); it != texts.end(); ++it) {
                const QString where = key + u" / "_s + it.key();
                QVERIFY2(Langs::fromCode(it.key()), qPrintable(where));
                QVERIFY2(!it.value().trimmed().isEmpty(), qPrintable(where));
                if (pluralKeys.contains(key))
                    continue;
                QVERIFY2(!it.value().contains(u'|'), qPrintable(where));
                QVERIFY2(placeholders(it.value()) == expected, qPrintable(where));
            }
            QCOMPARE(texts.value(u"en"_s).isEmpty(), false);
        }
        for (const QString &lang : {u"en"_s, u"ru"_s, u"fr"_s, u"zh"_s})
            QCOMPARE(L10n::lookup(table, u"app"_s, *Langs::fromCode(lang)), u"Pellanor"_s);
    }

    void pluralFormsPerLanguage()
    {
        for (const QString &key : {u"cd.days"_s, u"prof.removeUnsent"_s, u"db.filesOwed"_s}) {
            const auto &texts = L10n::table()[key];
            for (auto it = texts.begin(); it != texts.end(); ++it) {
                const QStringList forms = it.value().split(u'|');
                const QString where = key + u" / "_s + it.key();
                const QString lang = it.key();
                const int expected =
                    QStringList{u"ru"_s, u"uk"_s, u"pl"_s}.contains(lang)                              ? 3
                    : QStringList{u"en"_s, u"de"_s, u"es"_s, u"fr"_s, u"it"_s, u"pt"_s}.contains(lang) ? 2
                                                                                                       : 1;
                QVERIFY2(forms.size() == expected, qPrintable(where));
                for (const QString &form : forms)
                    QVERIFY2(placeholders(form) == QStringList{u"%d"_s}, qPrintable(where));
            }
        }
        const auto &days = L10n::table()[u"cd.days"_s];
        QCOMPARE(days[u"en"_s], u"%d day left|%d days left"_s);
    }

    void csvHeadersKeepTheirColumns()
    {
        for (const auto &[key, columns] : {std::pair{u"csv.cases"_s, 8}, std::pair{u"csv.head"_s, 5}}) {
            const auto &texts = L10n::table()[key];
            for (auto it = texts.begin(); it != texts.end(); ++it)
                QVERIFY2(it.value().split(u';').size() == columns, qPrintable(key + it.key()));
        }
    }

    // The lookup that reads the built-in table one language at a time answers as the whole table does, for
    // every key, including the fallbacks of the keys a language lacks.
    void textAsTheWholeTable_data()
    {
        QTest::addColumn<Lang>("lang");
        for (const Lang lang : Langs::all())
            QTest::newRow(qPrintable(Langs::code(lang))) << lang;
    }
    void textAsTheWholeTable()
    {
        QFETCH(Lang, lang);
        const auto &table = L10n::table();
        for (auto it = table.begin(); it != table.end(); ++it)
            QCOMPARE(L10n::text(it.key(), lang), L10n::lookup(table, it.key(), lang));
        QCOMPARE(L10n::text(u"no.such.key"_s, lang), u"no.such.key"_s);
    }

    void fallbacks()
    {
        const L10n::Table table{
            {u"both"_s, {{u"en"_s, u"Both"_s}, {u"ru"_s, u"Оба"_s}, {u"de"_s, u"Beide"_s}}},
            {u"ruOnly"_s, {{u"ru"_s, u"Только"_s}}},
            {u"hyOnly"_s, {{u"hy"_s, u"Միայն"_s}}}};
        QCOMPARE(L10n::lookup(table, u"both"_s, Lang::de), u"Beide"_s);
        QCOMPARE(L10n::lookup(table, u"both"_s, Lang::fr), u"Both"_s);
        QCOMPARE(L10n::lookup(table, u"ruOnly"_s, Lang::fr), u"Только"_s);
        QCOMPARE(L10n::lookup(table, u"hyOnly"_s, Lang::fr), u"hyOnly"_s);
        QCOMPARE(L10n::lookup(table, u"missing.key"_s, Lang::en), u"missing.key"_s);
        QCOMPARE(L10n::lookup({}, u"app"_s, Lang::en), u"app"_s);
        // With no table the plural lookup still fills the number into the key.
        QCOMPARE(L10n::pluralForm(L10n::lookup({}, u"n=%d"_s, Lang::ru), 5, Lang::ru), u"n=5"_s);

        Langs::setCurrent(Lang::de);
        QCOMPARE(L(u"srv.install"_s), L10n::table()[u"srv.install"_s][u"en"_s]);
        QCOMPARE(L(u"no.such.key"_s), u"no.such.key"_s);
    }

    void plurals_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("form");
        QTest::newRow("ru one") << u"ru"_s << QList<int>{1, 21, 101} << 0;
        QTest::newRow("ru few") << u"ru"_s << QList<int>{2, 3, 4, 22, 104} << 1;
        QTest::newRow("ru many") << u"ru"_s << QList<int>{0, 5, 11, 12, 13, 14, 25, 111, 112, -1} << 2;
        QTest::newRow("uk") << u"uk"_s << QList<int>{21} << 0;
        QTest::newRow("pl one") << u"pl"_s << QList<int>{1} << 0;
        QTest::newRow("pl few") << u"pl"_s << QList<int>{2, 22} << 1;
        QTest::newRow("pl many") << u"pl"_s << QList<int>{0, 5, 11, 12, 21, 25, 101} << 2;
        QTest::newRow("fr first") << u"fr"_s << QList<int>{0, 1} << 0;
        QTest::newRow("fr second") << u"fr"_s << QList<int>{2, 5, 11, 21, 101} << 1;
        QTest::newRow("en first") << u"en"_s << QList<int>{1} << 0;
        QTest::newRow("en second") << u"en"_s << QList<int>{0, 2, 5, 11, 21, 22, 25, 101} << 1;
        QTest::newRow("hy one form") << u"hy"_s << QList<int>{0, 1, 2, 5, 11, 21, 22, 25, 101} << 0;
    }
    void plurals()
    {
        QFETCH(QString, lang);
        QFETCH(QList<int>, numbers);
        QFETCH(int, form);
        const Lang l = *Langs::fromCode(lang);
        Langs::setCurrent(l);
        const QStringList forms = L10n::table()[u"cd.days"_s][lang].split(u'|');
        for (int n : numbers) {
            QCOMPARE(L10n::pluralIndex(n, l) >= forms.size() ? forms.size() - 1 : L10n::pluralIndex(n, l),
                     form);
            QCOMPARE(Lplural(u"cd.days"_s, n), QString(forms[form]).replace(u"%d"_s, QString::number(n)));
        }
    }

    void languageChoice_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored") << u"hy"_s << QStringList{u"de-DE"_s} << u"hy"_s;
        QTest::newRow("unknown stored") << u"xx"_s << QStringList{u"de-DE"_s} << u"de"_s;
        QTest::newRow("case matters") << u"EN"_s << QStringList{u"ru-RU"_s} << u"ru"_s;
        QTest::newRow("brazilian") << QString() << QStringList{u"pt-BR"_s, u"en"_s} << u"pt"_s;
        QTest::newRow("chinese script") << QString() << QStringList{u"zh-Hant-TW"_s} << u"zh"_s;
        QTest::newRow("not offered") << QString() << QStringList{u"sv-SE"_s, u"ru"_s} << u"en"_s;
        QTest::newRow("none") << QString() << QStringList{} << u"en"_s;
    }
    void languageChoice()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, preferred);
        QFETCH(QString, expected);
        QCOMPARE(Langs::code(Langs::resolve(stored, preferred)), expected);
    }

    void languageTable()
    {
        QCOMPARE(Langs::all().size(), 16);
        QCOMPARE(Langs::all().first(), Lang::en);
        QCOMPARE(Langs::name(Lang::hy), u"Հայերեն"_s);
        QCOMPARE(Langs::localeIdentifier(Lang::zh), u"zh_Hans_CN"_s);
        QVERIFY(!Langs::fromCode(u"Ru"_s));
        Langs::setCurrent(Lang::uk);
        QCOMPARE(Settings::group().string(u"lang"_s), u"uk"_s);
        QCOMPARE(Langs::current(), Lang::uk);
    }
};

PELLANOR_TEST_MAIN(tst_L10n)
#include "tst_L10n.moc"
