/*
 * Checks how a clock style travels between its enum value, its stored string and its name, and
 * what a valid or odd setting leads to. A setting is read as a string by stored; shown turns that
 * into a face to draw, and isChecked compares it with each style a menu offers. The slots share
 * one settings file, so cleanup removes the key after every row. A second Settings object on the
 * same path shows what really reached the file.
 */
#include "TestHome.h"
#include "TestMain.h"

#include "ClockStyle.h"
#include "L10n.h"
#include "Settings.h"

#include <QJsonValue>

using namespace Qt::Literals::StringLiterals;

// Lets ClockStyle be a column type in addColumn and QFETCH.
Q_DECLARE_METATYPE(ClockStyle)

// The clock styles, their names and what a stored "clock" setting shows and ticks, against the real shared
// settings file of a test home.
class tst_ClockStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots. English is set because the names below are compared with
    // English literals.
    void initTestCase()
    {
        TestHome::clear();
        Langs::setCurrent(Lang::en);
    }

    // Runs after every row too, so the absent row finds no key whichever row or slot ran before
    // it.
    void cleanup() { Settings::group().remove(ClockStyles::key()); }

    void rawValues_data()
    {
        QTest::addColumn<ClockStyle>("style");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offered");
        QTest::newRow("retro") << ClockStyle::retro << u"retro"_s << u"Retro display"_s << true;
        QTest::newRow("flip") << ClockStyle::flip << u"flip"_s << u"Flip clock"_s << true;
        QTest::newRow("analog") << ClockStyle::analog << u"analog"_s << u"Analog"_s << true;
        // A style that is not offered keeps its string and name, and fromRaw still recognises it.
        QTest::newRow("nixie") << ClockStyle::nixie << u"nixie"_s << u"Nixie tubes"_s << false;
        QTest::newRow("minimal") << ClockStyle::minimal << u"minimal"_s << u"Minimal"_s << false;
        QTest::newRow("off") << ClockStyle::off << u"off"_s << u"Hide clock"_s << true;
    }
    void rawValues()
    {
        QFETCH(ClockStyle, style);
        QFETCH(QString, raw);
        QFETCH(QString, name);
        QFETCH(bool, offered);
        QCOMPARE(ClockStyles::raw(style), raw);
        // The string must lead back to the same style, so no two styles can share one.
        QCOMPARE(ClockStyles::fromRaw(raw), std::optional<ClockStyle>(style));
        QCOMPARE(ClockStyles::name(style), name);
        QCOMPARE(ClockStyles::offered().contains(style), offered);
    }

    void order()
    {
        // List equality includes order, so moving a style fails here even when the set is
        // unchanged.
        QCOMPARE(ClockStyles::all(),
                 (QList<ClockStyle>{ClockStyle::retro, ClockStyle::flip, ClockStyle::analog,
                                    ClockStyle::nixie, ClockStyle::minimal, ClockStyle::off}));
        QCOMPARE(ClockStyles::offered(), (QList<ClockStyle>{ClockStyle::retro, ClockStyle::flip,
                                                            ClockStyle::analog, ClockStyle::off}));
    }

    void stored_data()
    {
        // The value in the settings file (undefined: absent), the string read, the face shown, and the one
        // style a menu ticks (none: no tick at all).
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("read");
        QTest::addColumn<ClockStyle>("shown");
        QTest::addColumn<int>("ticked"); // a style, or -1 for none
        // Undefined tells stored() to write nothing. The default then counts as a real choice:
        // retro is both shown and ticked.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << u"retro"_s << ClockStyle::retro
                                << int(ClockStyle::retro);
        QTest::newRow("retro") << QJsonValue(u"retro"_s) << u"retro"_s << ClockStyle::retro
                               << int(ClockStyle::retro);
        QTest::newRow("flip") << QJsonValue(u"flip"_s) << u"flip"_s << ClockStyle::flip
                              << int(ClockStyle::flip);
        QTest::newRow("analog") << QJsonValue(u"analog"_s) << u"analog"_s << ClockStyle::analog
                                << int(ClockStyle::analog);
        QTest::newRow("off") << QJsonValue(u"off"_s) << u"off"_s << ClockStyle::off << int(ClockStyle::off);
        // The string is read back unchanged and retro is drawn in its place, yet retro is not
        // ticked: the tick follows the stored string and not the face shown.
        QTest::newRow("nixie is not offered")
            << QJsonValue(u"nixie"_s) << u"nixie"_s << ClockStyle::retro << -1;
        QTest::newRow("minimal is not offered")
            << QJsonValue(u"minimal"_s) << u"minimal"_s << ClockStyle::retro << -1;
        QTest::newRow("unknown") << QJsonValue(u"sundial"_s) << u"sundial"_s << ClockStyle::retro << -1;
        // Matching is case-sensitive: Off does not hide the clock.
        QTest::newRow("case differs") << QJsonValue(u"Off"_s) << u"Off"_s << ClockStyle::retro << -1;
        QTest::newRow("empty") << QJsonValue(u""_s) << u""_s << ClockStyle::retro << -1;
        // A value of another type is treated as absent, so retro is ticked here, unlike for an
        // unknown string.
        QTest::newRow("not a string")
            << QJsonValue(3) << u"retro"_s << ClockStyle::retro << int(ClockStyle::retro);
    }
    void stored()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, read);
        QFETCH(ClockStyle, shown);
        QFETCH(int, ticked);
        if (!value.isUndefined())
            QVERIFY(Settings::group().setValue(u"clock"_s, value));
        // What another process reads from the file.
        Settings other(Settings::group().filePath());
        QCOMPARE(ClockStyles::stored(), read);
        QCOMPARE(ClockStyles::shown(ClockStyles::stored()), shown);
        // No style equals -1, so in those rows isChecked must be false for each offered style.
        for (ClockStyle s : ClockStyles::offered())
            QCOMPARE(ClockStyles::isChecked(ClockStyles::stored(), s), ticked == int(s));
        // The second reader gets the value exactly as written, the number 3 included, and not the
        // default that stored() puts in its place.
        if (!value.isUndefined())
            QCOMPARE(other.value(u"clock"_s), value);
    }

    void storeWritesTheSharedKey()
    {
        ClockStyles::store(ClockStyle::analog);
        Settings other(Settings::group().filePath());
        // The key is spelled out here and not taken from ClockStyles::key(), so renaming it fails
        // this check.
        QCOMPARE(other.string(u"clock"_s), u"analog"_s);
        ClockStyles::store(ClockStyle::off);
        // A new Settings object is opened so that the second value is read afresh and not from
        // what the first reader had loaded.
        QCOMPARE(Settings(Settings::group().filePath()).string(u"clock"_s), u"off"_s);
    }
};

PELLANOR_TEST_MAIN(tst_ClockStyle, .home = true)
#include "tst_ClockStyle.moc"
