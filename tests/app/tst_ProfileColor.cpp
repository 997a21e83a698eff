/*
 * Pins the avatar colour that ProfileColor::of returns for a profile id, a saved list and a theme.
 * A table of cases covers the local database and saved profiles, and a second test covers ids
 * missing from the list. The palette has a test of its own because a saved profile's colour is
 * picked by its place, so reordering the six entries would recolour avatars.
 */
#include "ProfileColor.h"
#include "TestMain.h"

#include "ThemeColors.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// QTest stores column values as QVariant, so the element type of the profile list and the theme
// enum are both declared as meta types.
Q_DECLARE_METATYPE(SavedProfile)
Q_DECLARE_METATYPE(AppTheme)

namespace {

// anna and boris share a server and differ only in e-mail, so their rows pass only if the whole id
// is looked up, not the server alone.
const SavedProfile anna{u"https://cases.example.org"_s, u"anna@example.org"_s};
const SavedProfile boris{u"https://cases.example.org"_s, u"boris@example.org"_s};
const SavedProfile vera{u"https://other.example.net"_s, u"vera@example.net"_s};

// The e-mails run from p0 to p(n-1), so the ids are distinct and at(i) is the profile at place i.
QList<SavedProfile> many(int n)
{
    QList<SavedProfile> list;
    for (int i = 0; i < n; ++i)
        list.append({u"https://cases.example.org"_s, u"p%1@example.org"_s.arg(i)});
    return list;
}

} // namespace

// The avatar colour of a profile: by theme for the local database, by place in the saved list otherwise.
class tst_ProfileColor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void palette()
    {
        const auto &p = ProfileColor::palette();
        QCOMPARE(p.size(), size_t(6));
        QCOMPARE(p[0], 0x2973f2u);
        QCOMPARE(p[1], 0x8c52d9u);
        QCOMPARE(p[2], 0x1a998cu);
        QCOMPARE(p[3], 0xe6731au);
        QCOMPARE(p[4], 0xd94073u);
        QCOMPARE(p[5], 0x598c26u);
    }

    void colour_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QList<SavedProfile>>("profiles");
        QTest::addColumn<AppTheme>("theme");
        QTest::addColumn<uint>("rgb");

        const QList<SavedProfile> three{anna, boris, vera};
        // Graphite and midnight share one fixed colour for the local database.
        QTest::newRow("local, graphite") << u"local"_s << three << AppTheme::graphite << 0x4a5162u;
        QTest::newRow("local, midnight") << u"local"_s << three << AppTheme::midnight << 0x4a5162u;
        // For these four themes the expected value is read from ThemeColors, so a changed ink
        // needs no edit here.
        for (AppTheme light : {AppTheme::ivory, AppTheme::classic, AppTheme::sage, AppTheme::sepia})
            QTest::addRow("local, %s", qPrintable(AppThemes::raw(light)))
                << u"local"_s << three << light << uint(ThemeColors::of(light).primaryInk);
        QTest::newRow("first online profile") << anna.id() << three << AppTheme::ivory << 0x2973f2u;
        QTest::newRow("second") << boris.id() << three << AppTheme::ivory << 0x8c52d9u;
        QTest::newRow("third, dark theme") << vera.id() << three << AppTheme::midnight << 0x1a998cu;
        // After the first is removed the next one takes its colour.
        QTest::newRow("first removed")
            << boris.id() << QList<SavedProfile>{boris, vera} << AppTheme::ivory << 0x2973f2u;
        // Place 6 in a palette of 6 gives 6 % 6 = 0, the first entry. The twelfth profile below is
        // at place 11, and 11 % 6 = 5 gives the last.
        QTest::newRow("seventh wraps to blue")
            << many(7).at(6).id() << many(7) << AppTheme::ivory << 0x2973f2u;
        QTest::newRow("twelfth") << many(12).at(11).id() << many(12) << AppTheme::sage << 0x598c26u;
    }
    void colour()
    {
        QFETCH(QString, id);
        QFETCH(QList<SavedProfile>, profiles);
        QFETCH(AppTheme, theme);
        QFETCH(uint, rgb);
        QCOMPARE(ProfileColor::of(id, profiles, theme), uint32_t(rgb));
    }

    void unsavedIdIsStablePaletteColour_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("removed profile") << anna.id();
        QTest::newRow("empty") << QString();
        QTest::newRow("Armenian e-mail") << u"https://example.am|\u0561\u0576\u056b@example.am"_s;
    }
    void unsavedIdIsStablePaletteColour()
    {
        QFETCH(QString, id);
        // Neither list holds any of the tested ids. List and theme both change between the two
        // calls, so equal results show that the colour depends on the id alone.
        const uint32_t a = ProfileColor::of(id, {boris}, AppTheme::ivory);
        QCOMPARE(ProfileColor::of(id, {vera}, AppTheme::graphite), a);
        const auto &p = ProfileColor::palette();
        QVERIFY(std::find(p.begin(), p.end(), a) != p.end());
    }
};

PELLANOR_TEST_MAIN(tst_ProfileColor, .app = TestMain::App::none)
#include "tst_ProfileColor.moc"
