/*
 * Checks the rows, item order, copy targets and shortcuts that ProfileMenuModel works out from a
 * workspace manager, a current profile id and an online flag. Each test that needs a manager calls
 * manager(n), which saves n profiles in the test home and builds a new manager over them. Item
 * lists are turned into short strings, so a whole layout can be compared at once. Place 0 is the
 * local database throughout, and saved profiles start at 1.
 */
#include "TestHome.h"
#include "TestMain.h"

#include "L10n.h"
#include "ProfileMenuModel.h"
#include "Profiles.h"
#include "WorkspaceManager.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using Item = ProfileMenuModel::Item;

// Numbering starts at 1, so the number in the e-mail equals the profile's place in the full list,
// where the local database is 0.
QList<SavedProfile> savedProfiles(int n)
{
    QList<SavedProfile> list;
    for (int i = 0; i < n; ++i)
        list.append({u"https://cases.example.org"_s, u"lawyer%1@example.org"_s.arg(i + 1)});
    return list;
}

// Writes a layout as words joined by spaces, with "|" for a divider, such as "header profiles |
// add". An item missing from the table becomes an empty word, so the comparison fails instead of
// passing unnoticed. A new enum value that a layout uses needs an entry here.
QString names(const QList<Item> &items)
{
    static const QHash<Item, QString> name{
        {Item::header, u"header"_s},       {Item::switchTo, u"switchTo"_s}, {Item::profiles, u"profiles"_s},
        {Item::newWindow, u"newWindow"_s}, {Item::divider, u"|"_s},         {Item::addAccount, u"add"_s},
        {Item::account, u"account"_s},     {Item::syncNow, u"sync"_s},      {Item::copyAll, u"copy"_s},
        {Item::remove, u"remove"_s},       {Item::noWindow, u"noWindow"_s}};
    QStringList out;
    for (Item i : items)
        out.append(name.value(i));
    return out.join(u' ');
}

} // namespace

// What the profile panel and the Profile menu offer, from a real workspace manager over saved profiles.
class tst_ProfileMenuModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkspaceManager> m_manager;

    // The old manager goes first, so none is alive while the home is emptied and the new list is
    // written. The returned reference is valid only until the next call or cleanupTestCase.
    WorkspaceManager &manager(int profiles)
    {
        m_manager.reset();
        TestHome::clear();
        // Without the saved list the later checks would run on the wrong number of profiles, so
        // the run stops here.
        if (!Profiles::write(savedProfiles(profiles)))
            qFatal("could not save the profiles");
        m_manager = std::make_unique<WorkspaceManager>(nullptr);
        return *m_manager;
    }

private Q_SLOTS:
    // Runs before every test function and data row, which also undoes the switch to Russian in
    // entries().
    void init() { Langs::setCurrent(Lang::en); }
    void cleanupTestCase() { m_manager.reset(); }

    void items_data()
    {
        QTest::addColumn<int>("profiles");
        QTest::addColumn<int>("current"); // place in the list; 0 is the local database
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("canCopy");

        // With no other profile there is nowhere to copy to. The panel then drops the copy item,
        // while the menu keeps it and canCopy() is false.
        QTest::newRow("local database only")
            << 0 << 0 << u"header profiles | add"_s << u"switchTo profiles newWindow | add | copy"_s << false;
        QTest::newRow("local window, one online profile")
            << 1 << 0 << u"header profiles | add copy"_s << u"switchTo profiles newWindow | add | copy"_s
            << true;
        // An online window adds account, sync and remove. The panel keeps copy in the same group
        // as sync, while the menu gives it a group of its own.
        QTest::newRow("online window")
            << 1 << 1 << u"header profiles | add account sync copy | remove"_s
            << u"switchTo profiles newWindow | add account sync | copy | remove"_s << true;
        QTest::newRow("tenth profile's window")
            << 10 << 10 << u"header profiles | add account sync copy | remove"_s
            << u"switchTo profiles newWindow | add account sync | copy | remove"_s << true;
    }
    void items()
    {
        QFETCH(int, profiles);
        QFETCH(int, current);
        QFETCH(QString, panel);
        QFETCH(QString, menu);
        QFETCH(bool, canCopy);
        WorkspaceManager &m = manager(profiles);
        const QString id = m.allIDs().at(current);
        // Any place above 0 is a saved profile, so the comparison doubles as the online flag.
        const ProfileMenuModel model(m, id, current > 0);
        QCOMPARE(model.entries().size(), profiles + 1);
        QCOMPARE(names(model.panelItems()), panel);
        QCOMPARE(names(model.menuItems()), menu);
        QCOMPARE(model.canCopy(), canCopy);
        // Everything but the window's own profile is a copy target, in list order.
        QStringList targets;
        for (const auto &e : model.copyTargets())
            targets.append(e.id);
        QStringList expected = m.allIDs();
        // Taking out the current place leaves the expected targets in order. With one profile and
        // current 1, only "local" remains.
        expected.removeAt(current);
        QCOMPARE(targets, expected);
        QCOMPARE(names(ProfileMenuModel::noWindowItems()), u"noWindow"_s);
    }

    void entries()
    {
        WorkspaceManager &m = manager(2);
        const QString second = m.allIDs().at(2);
        const ProfileMenuModel model(m, second, true);
        const auto &e = model.entries();
        QCOMPARE(e.at(0).id, u"local"_s);
        QCOMPARE(e.at(0).title, u"Local database"_s);
        QCOMPARE(e.at(0).subtitle, u"This device"_s);
        QCOMPARE(e.at(0).longTitle(), u"Local database  \u00b7  This device"_s);
        QCOMPARE(e.at(0).symbol(), u"internaldrive"_s);
        QCOMPARE(e.at(1).title, u"lawyer1@example.org"_s);
        QCOMPARE(e.at(1).subtitle, u"cases.example.org"_s);
        QCOMPARE(e.at(1).symbol(), u"cloud"_s);
        // The current row shows a checkmark instead of its usual symbol, which is why place 1 has
        // the cloud and place 2 does not.
        QVERIFY(!e.at(1).current);
        QVERIFY(e.at(2).current);
        QCOMPARE(e.at(2).symbol(), u"checkmark"_s);
        QCOMPARE(e.at(2).index, 2);
        // The texts follow the interface language.
        Langs::setCurrent(Lang::ru);
        // A new model is built after the language change; the titles in the first one were made in
        // English.
        const ProfileMenuModel russian(m, second, true);
        QCOMPARE(russian.entries().at(0).title, L(u"prof.local"_s));
        // The comparison above would also pass if the lookup still gave English, so this makes
        // sure that the text really changed.
        QVERIFY(russian.entries().at(0).title != u"Local database"_s);
    }

    void shortcuts_data()
    {
        // The digit is the index plus one, so 0 to 8 give Ctrl+Alt+1 to 9. Index 9 would need a
        // second digit and has no key, and neither has a negative index.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key"); // empty: none
        QTest::newRow("local database") << 0 << u"Ctrl+Alt+1"_s;
        QTest::newRow("first online profile") << 1 << u"Ctrl+Alt+2"_s;
        QTest::newRow("ninth") << 8 << u"Ctrl+Alt+9"_s;
        QTest::newRow("tenth") << 9 << QString();
        QTest::newRow("eleventh") << 10 << QString();
        QTest::newRow("negative") << -1 << QString();
    }
    void shortcuts()
    {
        QFETCH(int, index);
        QFETCH(QString, key);
        const auto sequence = ProfileMenuModel::shortcut(index);
        QCOMPARE(sequence.has_value(), !key.isEmpty());
        // The optional is read only when it holds a value; for rows without a key, the check above
        // has already settled the result.
        if (sequence)
            QCOMPARE(sequence->toString(QKeySequence::PortableText), key);
        // The hint text must be empty exactly when there is no shortcut.
        QCOMPARE(ProfileMenuModel::hint(index).isEmpty(), key.isEmpty());
    }

    void tenProfilesHaveNineKeys()
    {
        WorkspaceManager &m = manager(10);
        const ProfileMenuModel model(m, u"local"_s, false);
        QCOMPARE(model.entries().size(), 11);
        int withKey = 0;
        // Each true adds 1. Of the 11 rows, places 0 to 8 have a key and places 9 and 10 have
        // none, which gives 9.
        for (const auto &e : model.entries())
            withKey += e.shortcut().has_value();
        QCOMPARE(withKey, 9);
        QVERIFY(!model.entries().at(9).shortcut());
        QCOMPARE(model.entries().at(8).shortcut()->toString(QKeySequence::PortableText), u"Ctrl+Alt+9"_s);
    }

    void unknownCurrentMarksNothing()
    {
        // A window whose profile has just been removed: no row is its own, every profile is a copy target.
        WorkspaceManager &m = manager(1);
        const ProfileMenuModel model(m, u"https://gone.example|me@example.org"_s, true);
        for (const auto &e : model.entries())
            QVERIFY(!e.current);
        // Both the local database and the one saved profile remain as targets, since neither
        // matches the unknown id.
        QCOMPARE(model.copyTargets().size(), 2);
    }
};

PELLANOR_TEST_MAIN(tst_ProfileMenuModel, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_ProfileMenuModel.moc"
