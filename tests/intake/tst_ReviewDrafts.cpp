/*
 * Stores a review with ReviewDrafts::keep, reads it back with load and compares whole values, then
 * keeps it again and removes it. The second test writes chosen bytes to the path where a draft
 * belongs and checks what load makes of them. The case file's path selects the drafts, and neither
 * test creates that file.
 */
#include "TestMain.h"

#include "ReviewDrafts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The draft files of act reviews a quit kept: what goes in comes back, each profile's case file has its own,
// and a file that is not a sound draft of ours gives no review and never points one at another file.
class tst_ReviewDrafts : public QObject
{
    Q_OBJECT

    static ActReview sample()
    {
        // The parsed texts all differ from one another, so two swapped fields would show when the
        // loaded review is compared. The 120 milliseconds in added would show a loss of precision
        // in the same way.
        CaseAttachment act;
        act.id = QUuid::createUuid();
        act.name = u"Определение.pdf"_s;
        act.file = u"a1b2.pdf"_s;
        act.link = u"https://court.example/act/1"_s;
        act.actType = u"Определение"_s;
        act.actDate = QDateTime(QDate(2026, 2, 3), QTime(0, 0), QTimeZone::utc());
        act.added = QDateTime(QDate(2026, 2, 4), QTime(9, 15, 2, 120), QTimeZone::utc());
        ActReview r = ActReview::make(act, QUuid::createUuid());
        r.parsed.number = u"2-3456/2026"_s;
        r.parsed.court = u"Kirov District Court"_s;
        r.parsed.title = u"о взыскании долга"_s;
        r.parsed.plaintiff = u"Acme Ltd"_s;
        r.parsed.defendant = u"Beta LLC"_s;
        r.parsed.judge = u"Petrova A. V."_s;
        r.parsed.others = u"Gamma"_s;
        r.parsed.actType = u"Определение"_s;
        r.parsed.actDate = act.actDate;
        r.parsed.hearing = QDateTime(QDate(2026, 3, 12), QTime(10, 30), QTimeZone::utc());
        r.parsed.hearingHasTime = true;
        r.parsed.room = u"305"_s;
        r.parsed.isPostponement = true;
        r.parsed.cut = true;
        r.readError = u"partly unreadable"_s;
        return r;
    }

private Q_SLOTS:
    void keptReviewComesBackAsItWas()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString cases = dir.filePath(u"cases.json"_s);
        const QString other = dir.filePath(u"cases_lawyer.json"_s);
        const ActReview review = sample();
        const ActReview::Ticks ticks{{CaseField::court, CaseField::defendant}, true, false};
        QString reason;
        const std::optional<QString> where = ReviewDrafts::keep(cases, review, ticks, &reason);
        QVERIFY2(where, qPrintable(reason));
        QCOMPARE(*where, ReviewDrafts::path(cases, review.id));
        QVERIFY(where->startsWith(ReviewDrafts::folder(cases) + u'/'));
        // None of the masked bits may be set: no reading by the group or others, no writing by
        // others.
        QCOMPARE(QFileInfo(*where).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());

        const QList<ActReview> back = ReviewDrafts::load(cases);
        QCOMPARE(back.size(), 1);
        // The ticks are passed to keep beside the review; after loading they are in kept, the one
        // expected difference.
        ActReview expected = review;
        expected.kept = ticks;
        QCOMPARE(back.first(), expected);
        QVERIFY(ReviewDrafts::load(other).isEmpty()); // another profile's case file has none

        // Kept again (a later quit): one draft, the newer ticks.
        const ActReview::Ticks later{{}, false, true};
        // The loaded review has the same id and so the same path, which is why this replaces the
        // draft and adds none. The reason may be null.
        QVERIFY(ReviewDrafts::keep(cases, back.first(), later, nullptr));
        QCOMPARE(ReviewDrafts::load(cases).size(), 1);
        QCOMPARE(ReviewDrafts::load(cases).first().kept, later);

        ReviewDrafts::remove(cases, review.id);
        QVERIFY(ReviewDrafts::load(cases).isEmpty());
        QVERIFY(!QFileInfo::exists(*where));
    }

    void unsoundFilesGiveNoReview_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("file");
        // The same id names the file in the test below, so the id inside a draft matches its path.
        const QString id = u"6f1c3a52-33b1-4d52-9d4c-0d6b1c1a2b3c"_s;
        // The smallest draft the tests load: kind, id and an attachment with a name and a file.
        const auto draft = [&id](const QString &file) {
            const QJsonObject act{{u"name"_s, u"x"_s}, {u"file"_s, file}};
            return QJsonDocument(
                       QJsonObject{{u"kind"_s, u"actReviewDraft"_s}, {u"id"_s, id}, {u"attachment"_s, act}})
                .toJson();
        };
        const QByteArray whole = draft(u"a1.pdf"_s);
        QTest::newRow("cut short") << whole.left(whole.size() / 2) << false << QString();
        // The length is given because the bytes begin with zero, where a C string would end.
        QTest::newRow("not json") << QByteArray("\x00\x01\xff", 3) << false << QString();
        QTest::newRow("another kind")
            << QJsonDocument(QJsonObject{{u"kind"_s, u"case"_s}, {u"id"_s, id}}).toJson() << false
            << QString();
        QTest::newRow("no id") << QJsonDocument(QJsonObject{{u"kind"_s, u"actReviewDraft"_s}}).toJson()
                               << false << QString();
        // Loads, but without its file: a name that leads out of the folder or starts with a dot is
        // dropped while the review itself is kept.
        QTest::newRow("act outside the act folder") << draft(u"../cases.json"_s) << true << QString();
        QTest::newRow("hidden act name") << draft(u".lock"_s) << true << QString();
        QTest::newRow("plain act name") << whole << true << u"a1.pdf"_s;
    }
    void unsoundFilesGiveNoReview()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        QFETCH(QString, file);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString cases = dir.filePath(u"cases.json"_s);
        // QFile does not create missing folders, so the open below depends on this.
        QVERIFY(QDir().mkpath(ReviewDrafts::folder(cases)));
        const QString path =
            ReviewDrafts::path(cases, QUuid::fromString(u"6f1c3a52-33b1-4d52-9d4c-0d6b1c1a2b3c"_s));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing flushes the bytes to disk before load reads them.
        f.close();
        const QList<ActReview> drafts = ReviewDrafts::load(cases);
        QCOMPARE(drafts.size(), loads ? 1 : 0);
        QVERIFY(QFileInfo::exists(path)); // left where it is
        if (!loads)
            return;
        QVERIFY(drafts.first().attachment);
        // A missing file name and an empty one count as equal here.
        QCOMPARE(drafts.first().attachment->file.value_or(QString()), file);
        // Set even though these drafts carry no ticks.
        QVERIFY(drafts.first().kept);
    }
};

PELLANOR_TEST_MAIN(tst_ReviewDrafts)
#include "tst_ReviewDrafts.moc"
