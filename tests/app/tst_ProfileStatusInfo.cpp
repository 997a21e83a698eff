/*
 * Checks how ProfileStatusInfo::of turns an optional sync status and an optional profile into a
 * dot, a text and an alert flag. Each data row sets the language, says which of the two inputs are
 * present and gives the three expected results. The language and the time zone are
 * application-wide, so the test fixes both before any text is made and puts them back afterwards.
 */
#include "TestHome.h"
#include "TestMain.h"

#include "ProfileStatusInfo.h"

#include "Clock.h"
#include "L10n.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

// The dot and the language are columns of the data table, which QTest stores as QVariant, so both
// are declared as meta types.
Q_DECLARE_METATYPE(ProfileStatusInfo::Dot)
Q_DECLARE_METATYPE(Lang)

namespace {

const SavedProfile profile{u"https://cases.example.org"_s, u"anna@example.org"_s};
// A time after noon tells the two clock styles apart: 14:05 is written 2:05 PM in English and
// 14:05 in Russian.
const QDateTime afternoon(QDate(2025, 3, 12), QTime(14, 5), QTimeZone::utc());

} // namespace

// The status line's dot and text for every state of a profile's sync, in two languages.
class tst_ProfileStatusInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The sample time is in UTC. Fixing the display zone to UTC as well keeps the expected hour
    // the same on every machine.
    void initTestCase() { Clock::setTimeZone(QTimeZone::utc()); }
    void cleanupTestCase() { Clock::setTimeZone(std::nullopt); }

    void line_data()
    {
        QTest::addColumn<Lang>("lang");
        QTest::addColumn<bool>("hasSync");
        QTest::addColumn<CloudSyncStatus>("status");
        QTest::addColumn<bool>("hasProfile");
        QTest::addColumn<ProfileStatusInfo::Dot>("dot");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("alert");

        using Dot = ProfileStatusInfo::Dot;
        // No sync at all is different from sync being off: here the dot is none, while the off
        // rows below have a secondary dot.
        QTest::newRow("local database")
            << Lang::en << false << CloudSyncStatus() << false << Dot::none << u"This device"_s << false;
        // The locale's own clock: 12-hour with its marker in English, 24-hour in Russian.
        QTest::newRow("synced, English") << Lang::en << true << CloudSyncStatus::ok(afternoon) << true
                                         << Dot::plan << u"Synced 2:05\u202fPM"_s << false;
        QTest::newRow("synced, Russian") << Lang::ru << true << CloudSyncStatus::ok(afternoon) << true
                                         << Dot::plan << u"Синхронизировано 14:05"_s << false;
        // With no earlier success there is no time to show, so the message stands alone. The next
        // two rows pass the time of the last success and get "since" or its Russian counterpart
        // added.
        QTest::newRow("failed before any success")
            << Lang::en << true << CloudSyncStatus::offline(u"No answer from the server"_s) << true
            << Dot::doNow << u"No answer from the server"_s << false;
        QTest::newRow("failed since the last success, English")
            << Lang::en << true << CloudSyncStatus::offline(u"No answer from the server"_s, afternoon) << true
            << Dot::doNow << u"No answer from the server since 2:05\u202fPM"_s << false;
        QTest::newRow("failed since the last success, Russian")
            << Lang::ru << true << CloudSyncStatus::offline(u"Нет ответа от сервера"_s, afternoon) << true
            << Dot::doNow << u"Нет ответа от сервера с 14:05"_s << false;
        // Only the host is shown, without the scheme or the e-mail.
        QTest::newRow("off shows the server") << Lang::en << true << CloudSyncStatus::off() << true
                                              << Dot::secondary << u"cases.example.org"_s << false;
        // With no profile there is no host to show, so the text falls back to the one for the
        // local database. The dot still follows the sync status.
        QTest::newRow("off without a profile") << Lang::en << true << CloudSyncStatus::off() << false
                                               << Dot::secondary << u"This device"_s << false;
        QTest::newRow("syncing") << Lang::en << true << CloudSyncStatus::syncing() << true << Dot::warning
                                 << u"Syncing…"_s << false;
        // This row and the two after it expect the alert flag. The offline rows use the same doNow
        // dot without it, so the flag cannot be derived from the dot.
        QTest::newRow("needs sign-in, red text") << Lang::en << true << CloudSyncStatus::needsLogin() << true
                                                 << Dot::doNow << u"Sign in again"_s << true;
        QTest::newRow("keyring locked, red text")
            << Lang::en << true << CloudSyncStatus::keychain(u"The keyring is locked"_s) << true << Dot::doNow
            << u"The keyring is locked"_s << true;
        // The text stays general: neither of the two 64-character values passed in appears in it.
        QTest::newRow("changed certificate, red text")
            << Lang::en << true << CloudSyncStatus::certChanged(QString(64, u'A'), QString(64, u'B')) << true
            << Dot::doNow << u"Server certificate changed"_s << true;
    }
    void line()
    {
        QFETCH(Lang, lang);
        QFETCH(bool, hasSync);
        QFETCH(CloudSyncStatus, status);
        QFETCH(bool, hasProfile);
        QFETCH(ProfileStatusInfo::Dot, dot);
        QFETCH(QString, text);
        QFETCH(bool, alert);
        // The language has to be set before of() is called, because the text is made there.
        Langs::setCurrent(lang);
        // A false flag becomes an empty optional, so the status or profile in that row is not
        // passed on. This is how the table tells "absent" from a default value.
        const ProfileStatusInfo info =
            ProfileStatusInfo::of(hasSync ? std::optional(status) : std::nullopt,
                                  hasProfile ? std::optional(profile) : std::nullopt);
        QCOMPARE(info.dot, dot);
        QCOMPARE(info.text, text);
        QCOMPARE(info.alert, alert);
        // Puts English back after the row. Since every row sets its own language first, the rows
        // do not depend on their order.
        Langs::setCurrent(Lang::en);
    }
};

PELLANOR_TEST_MAIN(tst_ProfileStatusInfo, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_ProfileStatusInfo.moc"
