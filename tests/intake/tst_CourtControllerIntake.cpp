// The road of a court act through the intake controller, without a window: real files (PDFs made by the test)
// and links to a server on 127.0.0.1 become queued reviews, and applied reviews end up in the workspace's
// case file with their stored acts.
#include "../reader/ActReaderFixtures.h"
#include "CourtTestSupport.h"
#include "TestHome.h"
#include "TestMain.h"

#include "ActReader.h"
#include "AppPaths.h"
#include "CaseParser.h"
#include "CaseStore.h"
#include "Clock.h"
#include "CourtController.h"
#include "Deadline.h"
#include "L10n.h"
#include "Settings.h"
#include "TaskStore.h"
#include "Toasts.h"
#include "Workspace.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

class tst_CourtControllerIntake : public QObject
{
    Q_OBJECT

    TestHome m_home;
    QTemporaryDir m_drops; // where dropped files come from, outside the act folder
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<CourtController> m_court;
    ScriptedDialogs *m_dialogs = nullptr;

    QString dropFile(const QString &folder, const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(m_drops.filePath(folder));
        return ActReaderFixtures::write(m_drops.filePath(folder), name, bytes);
    }
    static QByteArray pdf(const QString &text) { return ActReaderFixtures::pdfWithText({text}); }
    bool waitForSheet()
    {
        return QSignalSpy(m_court.get(), &CourtController::sheetChanged).wait(TestMain::hangGuardMs);
    }
    ActReview shown() const { return *m_court->sheet()->actReview(); }
    bool isReview() const { return m_court->sheet() && m_court->sheet()->kind() == CourtSheet::Kind::review; }
    static QByteArray stored(const QString &name)
    {
        QFile f(AppPaths::acts() + u'/' + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Closes the shown review and waits for the next one.
    ActReview next()
    {
        m_court->setSheet(std::nullopt);
        if (!QTest::qWaitFor([&] { return isReview(); }, TestMain::hangGuardMs))
            return {};
        return shown();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_drops.isValid());
        Langs::setCurrent(Lang::en);
    }

    void init()
    {
        TestHome::clear();
        QFile::remove(Settings::app().filePath());
        Settings::app().reload();
        clearToast();
        m_workspace = std::make_unique<Workspace>(std::nullopt);
        auto dialogs = std::make_unique<ScriptedDialogs>();
        m_dialogs = dialogs.get();
        m_court = std::make_unique<CourtController>(m_workspace.get(), std::move(dialogs));
    }

    void cleanup()
    {
        Deadline::setManual(false);
        m_court.reset();
        QThreadPool::globalInstance()->waitForDone();
        m_workspace.reset();
    }

    // A PDF dropped on the page becomes a review; applied, it makes a case with its hearing and stored act; a
    // second act for that case updates it and marks the first hearing postponed.
    void roadEndToEnd()
    {
        const QTimeZone zone("Europe/Moscow");
        Clock::setTimeZone(zone);
        Clock::setNow(QDateTime(QDate(2026, 2, 6), QTime(9, 0), zone));
        const QByteArray firstPdf = pdf(CourtActs::ruling());
        const QString first = dropFile(u"a"_s, u"Определение.pdf"_s, firstPdf);

        QVERIFY(m_court->handleDrop({QUrl::fromLocalFile(first)}, std::nullopt));
        QCOMPARE(m_court->busy(), 1);
        QVERIFY(waitForSheet());
        QCOMPARE(m_court->busy(), 0);
        QVERIFY(isReview());
        ActReview r = shown();
        QVERIFY2(!r.readError, qPrintable(r.readError.value_or(QString())));
        QVERIFY(!r.target);
        QVERIFY(r.attachment);
        QCOMPARE(r.attachment->name, u"Определение.pdf"_s);
        QVERIFY(r.attachment->file);
        QVERIFY(QRegularExpression(u"^\\d{1,8}_Определение\\.pdf$"_s).match(*r.attachment->file).hasMatch());
        QCOMPARE(stored(*r.attachment->file), firstPdf);
        QVERIFY(!r.attachment->link);
        // What the parser makes of the stored copy's text, and the details that matter.
        const ActResult text = ActReader::text(AppPaths::acts() + u'/' + *r.attachment->file);
        QVERIFY(text.ok());
        QCOMPARE(r.parsed, CaseParser::parse(text.text));
        QCOMPARE(r.parsed.number, u"А40-215566/2023"_s);
        QCOMPARE(r.parsed.court, u"Арбитражный суд города Кедровска"_s);
        const QDateTime firstHearing(QDate(2026, 3, 11), QTime(12, 45), zone);
        QCOMPARE(r.parsed.hearing, std::optional<QDateTime>(firstHearing));
        QVERIFY(r.parsed.hearingHasTime);

        m_court->setSheet(std::nullopt); // the review sheet closes, then applies
        m_court->apply(r, CourtController::Mode::create(), {}, true, false);
        QTRY_COMPARE(Toasts::shared().message(), L(u"case.added"_s));
        QCOMPARE(m_workspace->store().cases().size(), 1);
        const CourtCase made = m_workspace->store().cases().constFirst();
        QCOMPARE(made.number, r.parsed.number);
        QCOMPARE(made.court, r.parsed.court);
        QCOMPARE(made.plaintiff, r.parsed.plaintiff.trimmed());
        QCOMPARE(made.hearings.size(), 1);
        QCOMPARE(made.hearings[0].date, firstHearing);
        QCOMPARE(made.hearings[0].room, r.parsed.room);
        QCOMPARE(made.hearings[0].kind, r.parsed.actType);
        QCOMPARE(made.attachments.size(), 1);
        QCOMPARE(made.attachments[0].file, r.attachment->file);
        QCOMPARE(made.attachments[0].actType, r.parsed.actType);
        QCOMPARE(made.attachments[0].actDate, r.parsed.actDate);
        // The case file on disk holds the same.
        QCOMPARE(CaseStore::loadFile(m_workspace->store().file()), m_workspace->store().cases());

        // The postponement, dropped on the case's row.
        Clock::setNow(QDateTime(QDate(2026, 3, 12), QTime(9, 0), zone));
        const QString second = dropFile(u"b"_s, u"Отложение.pdf"_s, pdf(CourtActs::postponement()));
        QVERIFY(m_court->handleDrop({QUrl::fromLocalFile(second)}, made.id));
        QTRY_VERIFY_WITH_TIMEOUT(isReview(), TestMain::hangGuardMs);
        r = shown();
        QCOMPARE(r.target, std::optional<QUuid>(made.id));
        QVERIFY(r.parsed.isPostponement);
        const QDateTime secondHearing(QDate(2026, 4, 20), QTime(10, 30), zone);
        QCOMPARE(r.parsed.hearing, std::optional<QDateTime>(secondHearing));
        m_court->setSheet(std::nullopt);
        m_court->apply(r, CourtController::Mode::update(made.id), {}, true, true);
        QTRY_COMPARE(Toasts::shared().message(), L(u"case.updated"_s));

        const QList<CourtCase> onDisk = CaseStore::loadFile(m_workspace->store().file());
        QCOMPARE(onDisk, m_workspace->store().cases());
        QCOMPARE(onDisk.size(), 1);
        const CourtCase updated = onDisk.constFirst();
        QCOMPARE(updated.id, made.id);
        QCOMPARE(updated.hearings.size(), 2);
        QCOMPARE(updated.hearings[0].date, firstHearing);
        QVERIFY(updated.hearings[0].postponed);
        QCOMPARE(updated.hearings[1].date, secondHearing);
        QVERIFY(!updated.hearings[1].postponed);
        QCOMPARE(updated.attachments.size(), 2);
        QCOMPARE(updated.attachments[1].name, u"Отложение.pdf"_s);
        QVERIFY(QFile::exists(AppPaths::acts() + u'/' + *updated.attachments[1].file));
        QVERIFY(updated.updated > made.updated);
    }

    void failingFileGivesReviewWithError_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("unreadable"); // else read but nothing recognised
        QTest::newRow("not a PDF inside")
            << u"broken.pdf"_s << QByteArray("%PDF-1.4\nthis is not a document") << true;
        QTest::newRow("truncated word file")
            << u"act.docx"_s << QByteArray("PK\x03\x04 cut short", 15) << true;
        QTest::newRow("empty text file") << u"empty.txt"_s << QByteArray() << false;
    }

    void failingFileGivesReviewWithError()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, unreadable);
        const QString path = dropFile(u"broken"_s, name, bytes);
        m_court->ingest(QList<QUrl>{QUrl::fromLocalFile(path)}, std::nullopt);
        QVERIFY(waitForSheet());
        const ActReview r = shown();
        QVERIFY(r.readError);
        if (unreadable)
            QVERIFY2(r.readError->startsWith(L(u"read.fail"_s) + u": "_s), qPrintable(*r.readError));
        else
            QCOMPARE(*r.readError, L(u"parse.empty"_s));
        QCOMPARE(r.parsed, ParsedAct());
        QVERIFY(r.attachment);
        QCOMPARE(r.attachment->name, name);
        QVERIFY(r.attachment->file); // the copy is kept for the user to look at
        QCOMPARE(m_court->busy(), 0);
    }

    // A named pipe dropped by mistake is not read (that would wait for a writer for ever).
    void pipeGivesReviewWithError()
    {
        QDir().mkpath(m_drops.filePath(u"pipe"_s));
        const QString path = m_drops.filePath(u"pipe/act.pdf"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        m_court->ingest(QList<QUrl>{QUrl::fromLocalFile(path)}, std::nullopt);
        QVERIFY(isReview());
        QCOMPARE(m_court->busy(), 0);
        QCOMPARE(shown().readError, std::optional<QString>(L(u"read.fail"_s) + u": "_s +
                                                           ActReaderError::unreadable().message()));
        QCOMPARE(shown().attachment->name, u"act.pdf"_s);
        QVERIFY(!shown().attachment->file);
        QVERIFY(QDir(AppPaths::acts()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    // A reading still going at its time limit is reviewed as unreadable; its late result is dropped. The
    // pool's workers are all held, so the reading cannot even start before the limit ends.
    void readingPastItsTimeLimitIsUnreadable()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        QSemaphore held;
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([&held] { held.acquire(); });
        Deadline::setManual(true);
        const QString path = dropFile(u"slow"_s, u"act.txt"_s, "Дело № А40-12345/2024");
        m_court->ingest(QList<QUrl>{QUrl::fromLocalFile(path)}, std::nullopt);
        QTRY_VERIFY(Deadline::pending() > 0);
        Deadline::passAll();
        Deadline::setManual(false);
        const bool reviewed = isReview(); // at once
        held.release(pool->maxThreadCount());
        QVERIFY(reviewed);
        QCOMPARE(shown().readError, std::optional<QString>(L(u"read.fail"_s) + u": "_s +
                                                           ActReaderError::unreadable().message()));
        QCOMPARE(m_court->busy(), 0);

        pool->waitForDone();
        QCoreApplication::sendPostedEvents(); // the reading's own result comes in and goes nowhere
        QCoreApplication::processEvents();
        QVERIFY(m_court->pending().isEmpty());
        QCOMPARE(m_court->busy(), 0);
        QVERIFY(shown().readError);
    }

    // A link still loading at its time limit is reviewed as unreadable; its download is given up, and its end
    // goes nowhere.
    void linkPastItsTimeLimitIsUnreadable()
    {
        LocalHttpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        server.silent.insert("/slow");
        Deadline::setManual(true);
        m_court->ingest(server.url("/slow").toString(), std::nullopt);
        QTRY_VERIFY(Deadline::pending() > 0);
        Deadline::passAll(); // the review comes at once
        Deadline::setManual(false);
        QVERIFY(isReview());
        QCOMPARE(shown().readError, std::optional<QString>(L(u"read.fail"_s) + u": "_s +
                                                           ActReaderError::unreadable().message()));
        QCOMPARE(shown().attachment->link, std::optional<QString>(server.url("/slow").toString()));
        QCOMPARE(m_court->busy(), 0);

        QCoreApplication::sendPostedEvents(nullptr,
                                           QEvent::DeferredDelete); // the limit goes, the download too
        QCoreApplication::processEvents();
        QCOMPARE(m_court->busy(), 0);
        QVERIFY(m_court->pending().isEmpty());
        QCOMPARE(m_court->sheet()->kind(), CourtSheet::Kind::review);
    }

    // Several drops: each read gives one review; the first to arrive is shown, the others wait and follow one
    // by one after each sheet closes.
    void queueOrderOfSeveralDrops()
    {
        QList<QUrl> files;
        QSet<QString> names;
        for (int i = 1; i <= 3; ++i) {
            const QString name = u"act%1.txt"_s.arg(i);
            names.insert(name);
            files.append(QUrl::fromLocalFile(dropFile(u"q"_s, name, CourtActs::ruling().toUtf8())));
        }
        QVERIFY(m_court->handleDrop(files, std::nullopt));
        QCOMPARE(m_court->busy(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(m_court->busy(), 0, TestMain::hangGuardMs);
        QVERIFY(isReview());
        QCOMPARE(m_court->pending().size(), 2);

        QSet<QString> seen = {shown().attachment->name};
        const QUuid firstId = shown().id;
        const QUuid secondId = m_court->pending().at(0).id;
        const QUuid thirdId = m_court->pending().at(1).id;
        m_court->setSheet(std::nullopt);
        QCoreApplication::processEvents();
        QVERIFY(!m_court->sheet()); // not at once
        QVERIFY(QTest::qWaitFor([&] { return isReview(); }, TestMain::hangGuardMs));
        QCOMPARE(shown().id, secondId);
        seen.insert(shown().attachment->name);
        QCOMPARE(next().id, thirdId);
        seen.insert(shown().attachment->name);
        QCOMPARE(seen, names);
        QVERIFY(firstId != secondId && secondId != thirdId);
        QVERIFY(m_court->pending().isEmpty());
    }

    // A review closed without applying leaves the act folder as it was, unless a case names the same file.
    void cancelledReviewRemovesItsCopy_data()
    {
        QTest::addColumn<bool>("referenced");
        QTest::newRow("no case names the copy") << false;
        QTest::newRow("a case names the copy") << true;
    }

    void cancelledReviewRemovesItsCopy()
    {
        QFETCH(bool, referenced);
        const QString act = dropFile(u"c"_s, u"private.txt"_s, CourtActs::ruling().toUtf8());
        QVERIFY(m_court->handleDrop({QUrl::fromLocalFile(act)}, std::nullopt));
        QVERIFY(waitForSheet());
        QVERIFY(isReview());
        const QString file = shown().attachment->file.value_or(QString());
        QCOMPARE(QDir(AppPaths::acts()).entryList(QDir::Files), QStringList{file});
        if (referenced) {
            CourtCase c = CourtCase::blank();
            c.attachments.append(*shown().attachment);
            m_workspace->store().upsert(c);
        }

        m_court->setSheet(std::nullopt);
        QCoreApplication::sendPostedEvents(m_court.get(), QEvent::MetaCall);
        QCOMPARE(QDir(AppPaths::acts()).entryList(QDir::Files),
                 referenced ? QStringList{file} : QStringList());
        QVERIFY(QFile::exists(act)); // the user's own file stays where it was
    }

    // Two acts of one name from two folders: two stored copies, each with its own content.
    void sameNamesGetTwoCopies()
    {
        const QString a = dropFile(u"x"_s, u"act.txt"_s, "first " + CourtActs::ruling().toUtf8());
        const QString b = dropFile(u"y"_s, u"act.txt"_s, "second " + CourtActs::ruling().toUtf8());
        const QString c = dropFile(u"z"_s, u"act.txt"_s, "third " + CourtActs::ruling().toUtf8());
        // Pin the clock so all three want the very same stored name.
        Clock::setNow(QDateTime(QDate(2026, 2, 6), QTime(9, 0), Qt::UTC));
        m_court->ingest(QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(c)},
                        std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(m_court->busy(), 0, TestMain::hangGuardMs);
        QList<ActReview> reviews = {shown()};
        reviews += m_court->pending();
        QCOMPARE(reviews.size(), 3);
        QSet<QString> files;
        QSet<QByteArray> contents;
        for (const ActReview &r : reviews) {
            QCOMPARE(r.attachment->name, u"act.txt"_s);
            QVERIFY(r.attachment->file);
            files.insert(*r.attachment->file);
            contents.insert(stored(*r.attachment->file).left(6));
        }
        QCOMPARE(files.size(), 3);
        QCOMPARE(contents, (QSet<QByteArray>{"first ", "second", "third "}));
        QVERIFY(files.contains(u"%1_act.txt"_s.arg(Clock::now().toMSecsSinceEpoch() % 100000000)));
        QCOMPARE(QDir(AppPaths::acts()).entryList(QDir::Files).size(), 3);
    }

    // When the act folder cannot take the copy, the act is read from where it lies and attached without one.
    void uncopiableFileReadFromSource()
    {
        const QString acts = AppPaths::acts();
        QVERIFY(QDir(acts).removeRecursively());
        QVERIFY(TestHome::put(QFileInfo(acts).fileName(), "a file where the folder should be"));
        const QString path = dropFile(u"u"_s, u"act.txt"_s, CourtActs::ruling().toUtf8());
        m_court->ingest(QList<QUrl>{QUrl::fromLocalFile(path)}, std::nullopt);
        QVERIFY(waitForSheet());
        const ActReview r = shown();
        QVERIFY(!r.readError);
        QCOMPARE(r.parsed.number, u"А40-215566/2023"_s);
        QCOMPARE(r.attachment->name, u"act.txt"_s);
        QVERIFY(!r.attachment->file);
        QVERIFY(QFile::remove(acts));
    }

    void pickFiles()
    {
        const QString a = dropFile(u"p"_s, u"one.txt"_s, CourtActs::ruling().toUtf8());
        const QString b = dropFile(u"p"_s, u"two.txt"_s, CourtActs::ruling().toUtf8());

        // Cancelled: nothing happens.
        m_court->pickFiles(std::nullopt);
        QCOMPARE(m_dialogs->filesAsked.size(), 1);
        QVERIFY(m_dialogs->filesAsked[0].multiple);
        QCOMPARE(m_dialogs->filesAsked[0].message, L(u"act.pick"_s));
        QCOMPARE(m_dialogs->filesAsked[0].patterns, ActReader::filePatterns());
        QCOMPARE(m_court->busy(), 0);

        m_dialogs->files.append({a, b});
        m_court->pickFiles(std::nullopt);
        QCOMPARE(m_court->busy(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(m_court->busy(), 0, TestMain::hangGuardMs);
        QCOMPARE(m_court->pending().size(), 1);

        // For a case: one file only.
        const QUuid target = QUuid::createUuid();
        m_dialogs->files.append({a});
        m_court->pickFiles(target);
        QVERIFY(!m_dialogs->filesAsked.last().multiple);
        QTRY_COMPARE_WITH_TIMEOUT(m_court->busy(), 0, TestMain::hangGuardMs);
        QCOMPARE(m_court->pending().last().target, std::optional<QUuid>(target));
    }

    void linkToADocument()
    {
        LocalHttpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QByteArray bytes = pdf(CourtActs::ruling());
        server.answers.insert("/acts/ruling-17.pdf", {200, bytes, "application/pdf"});
        const QUuid target = QUuid::createUuid();
        QList<int> busy;
        connect(m_court.get(), &CourtController::busyChanged, this, [&] { busy.append(m_court->busy()); });
        m_court->ingest(u"«"_s + server.url("/acts/ruling-17.pdf").toString() + u"»"_s, target);
        QCOMPARE(m_court->busy(), 1);
        QVERIFY(waitForSheet());
        QCOMPARE(m_court->busy(), 0);
        QCOMPARE(busy.indexOf(0), busy.size() - 1); // busy from the download to the parsed review, no gap
        const ActReview r = shown();
        QVERIFY(!r.readError);
        QCOMPARE(r.target, std::optional<QUuid>(target));
        QCOMPARE(r.parsed.number, u"А40-215566/2023"_s);
        QVERIFY(r.attachment->file);
        QCOMPARE(r.attachment->name, *r.attachment->file);
        QVERIFY(r.attachment->file->endsWith(u"ruling-17.pdf"_s));
        QCOMPARE(stored(*r.attachment->file), bytes);
        QCOMPARE(r.attachment->link, std::optional<QString>(server.url("/acts/ruling-17.pdf").toString()));
    }

    void linkToAPage()
    {
        LocalHttpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString page = u"<html><body><pre>"_s + CourtActs::ruling() + u"</pre></body></html>"_s;
        server.answers.insert("/card", {200, page.toUtf8(), "text/html; charset=utf-8"});
        m_court->ingest(server.url("/card").toString(), std::nullopt);
        QVERIFY(waitForSheet());
        const ActReview r = shown();
        QVERIFY(!r.readError);
        QCOMPARE(r.parsed.number, u"А40-215566/2023"_s);
        QCOMPARE(r.attachment->name, u"127.0.0.1"_s);
        QVERIFY(!r.attachment->file);
        QCOMPARE(r.attachment->link, std::optional<QString>(server.url("/card").toString()));
    }

    // A link that cannot be loaded opens the in-app browser instead, without a word.
    void failedLinkOpensBrowser()
    {
        LocalHttpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QUuid target = QUuid::createUuid();
        m_court->ingest(server.url("/gone").toString(), target);
        QCOMPARE(m_court->busy(), 1);
        QVERIFY(QTest::qWaitFor([&] { return m_court->sheet().has_value(); }, TestMain::hangGuardMs));
        QCOMPARE(m_court->busy(), 0);
        QCOMPARE(m_court->sheet()->kind(), CourtSheet::Kind::web);
        QCOMPARE(m_court->sheet()->url(), server.url("/gone"));
        QCOMPARE(m_court->sheet()->caseId(), std::optional<QUuid>(target));
        QCOMPARE(server.paths, QList<QByteArray>{"/gone"});
        QVERIFY(Toasts::shared().message().isEmpty());
        QVERIFY(m_court->pending().isEmpty());
    }

    // Two files and a link dropped together: three reads in flight, three reviews.
    void mixedDrop()
    {
        LocalHttpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        server.answers.insert("/a.pdf", {200, pdf(CourtActs::postponement()), "application/pdf"});
        const QList<QUrl> items = {
            QUrl::fromLocalFile(dropFile(u"m"_s, u"one.pdf"_s, pdf(CourtActs::ruling()))),
            server.url("/a.pdf"),
            QUrl::fromLocalFile(dropFile(u"m"_s, u"two.txt"_s, CourtActs::ruling().toUtf8()))};
        QVERIFY(m_court->handleDrop(items, std::nullopt));
        QCOMPARE(m_court->busy(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(m_court->busy(), 0, TestMain::hangGuardMs);
        QList<ActReview> reviews = {shown()};
        reviews += m_court->pending();
        QCOMPARE(reviews.size(), 3);
        QSet<QString> names;
        for (const ActReview &r : reviews)
            names.insert(r.attachment->link ? u"link"_s : r.attachment->name);
        QCOMPARE(names, (QSet<QString>{u"one.pdf"_s, u"two.txt"_s, u"link"_s}));
        QVERIFY(!m_court->handleDrop({}, std::nullopt));
    }

    // An act for no case is shown against the one case of the workspace with its case number, whichever way
    // it came in; with two such cases it is shown as a new case that knows of them; an act dropped on a case
    // keeps that case.
    void matchedByNumber_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QStringList>("numbers"); // of the cases on file
        QTest::addColumn<bool>("onFirst");        // dropped on the first case
        QTest::addColumn<int>("matched");         // the case shown, or -1
        QTest::addColumn<int>("same");
        // Written as a person types it: Latin a, an en dash.
        const QStringList one = {u"А40-1/2024"_s, u"a40\u2013215566/2023"_s, QString()};
        for (const char *way : {"file chooser", "drop", "paste", "link", "page", "download", "scan"})
            QTest::newRow(way) << QString::fromLatin1(way) << one << false << 1 << 1;
        QTest::newRow("no case with the number")
            << u"paste"_s << QStringList{u"А40-1/2024"_s} << false << -1 << 0;
        QTest::newRow("two cases with the number")
            << u"paste"_s << QStringList{u"А40-215566/2023"_s, u"А40-1/2024"_s, u"А40-215566/2023-5"_s}
            << false << -1 << 2;
        QTest::newRow("dropped on another case") << u"drop"_s << one << true << -1 << 0;
    }

    void matchedByNumber()
    {
        QFETCH(QString, way);
        QFETCH(QStringList, numbers);
        QFETCH(bool, onFirst);
        QFETCH(int, matched);
        QFETCH(int, same);
        QList<QUuid> ids;
        for (const QString &number : numbers) {
            CourtCase c = CourtCase::blank();
            c.number = number;
            m_workspace->store().upsert(c);
            ids.append(c.id);
        }
        const std::optional<QUuid> target = onFirst ? std::optional<QUuid>(ids.first()) : std::nullopt;
        const QString act = CourtActs::ruling();
        LocalHttpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QUrl page(u"https://kad.arbitr.ru/Card/1"_s);
        if (way == u"file chooser"_s) {
            m_dialogs->files.append({dropFile(u"w"_s, u"act.txt"_s, act.toUtf8())});
            m_court->pickFiles(target);
        } else if (way == u"drop"_s) {
            m_court->handleDrop({QUrl::fromLocalFile(dropFile(u"w"_s, u"act.pdf"_s, pdf(act)))}, target);
        } else if (way == u"paste"_s) {
            m_court->handle(ActResult::ofText(act), std::nullopt, target);
        } else if (way == u"link"_s) {
            server.answers.insert("/act.pdf", {200, pdf(act), "application/pdf"});
            m_court->ingest(server.url("/act.pdf").toString(), target);
        } else if (way == u"page"_s) {
            m_court->ingestPage(act, page, target);
        } else if (way == u"download"_s) {
            m_court->ingestDownloaded(ActReaderFixtures::write(AppPaths::acts(), u"1_card.pdf"_s, pdf(act)),
                                      page, target);
        } else if (way == u"scan"_s) {
            const QImage scan = ActReaderFixtures::renderText(act.split(u'\n').mid(0, 4));
            QByteArray png;
            QBuffer buffer(&png);
            QVERIFY(buffer.open(QIODevice::WriteOnly) && scan.save(&buffer, "PNG"));
            m_court->handleDrop({QUrl::fromLocalFile(dropFile(u"w"_s, u"scan.png"_s, png))}, target);
        }
        QVERIFY(waitForSheet());
        QVERIFY(isReview());
        const ActReview r = shown();
        QCOMPARE(CaseParser::normNumber(r.parsed.number), u"А40-215566/2023"_s);
        QCOMPARE(r.target, target);
        QCOMPARE(r.match, matched < 0 ? std::nullopt : std::optional<QUuid>(ids.at(matched)));
        QCOMPARE(r.reason, matched < 0 ? QString() : L(u"match.number"_s));
        QCOMPARE(r.sameNumber, qsizetype(same));
    }

    // Acts waiting in the queue are matched when they are shown: the second act of a new case finds the case
    // the first one made, and a number edited in the store meanwhile is followed.
    void queuedActsFindTheCaseOfTheFirst()
    {
        const QList<QUrl> acts = {
            QUrl::fromLocalFile(dropFile(u"q"_s, u"1.txt"_s, CourtActs::ruling().toUtf8())),
            QUrl::fromLocalFile(dropFile(u"q"_s, u"2.txt"_s, CourtActs::postponement().toUtf8()))};
        QVERIFY(m_court->handleDrop(acts));
        QTRY_COMPARE(m_court->busy(), 0);
        QVERIFY(isReview());
        const ActReview first = shown();
        QVERIFY(!first.match);
        QCOMPARE(first.sameNumber, qsizetype(0));
        m_court->apply(first, CourtController::Mode::create(), {}, true, false);
        QCOMPARE(m_workspace->store().cases().size(), 1);
        const CourtCase made = m_workspace->store().cases().first();
        const ActReview second = next();
        QCOMPARE(second.match, std::optional<QUuid>(made.id));
        QCOMPARE(second.sameNumber, qsizetype(1));

        // The case renumbered while the act waits: no case has its number any more.
        CourtCase renumbered = made;
        renumbered.number = u"А40-1/2024"_s;
        m_workspace->store().upsert(renumbered);
        m_court->setSheet(CourtSheet::link(std::nullopt)); // the act goes back to the queue under this sheet
        const ActReview again = next();
        QCOMPARE(again.id, second.id);
        QVERIFY(!again.match);
        QCOMPARE(again.sameNumber, qsizetype(0));
    }

    void downloadsOfTheBrowser()
    {
        const QString inActs =
            ActReaderFixtures::write(AppPaths::acts(), u"1700000000_card.pdf"_s, pdf(CourtActs::ruling()));
        const QUrl page(u"https://kad.arbitr.ru/Card/1"_s);
        m_court->ingestDownloaded(inActs, page, std::nullopt);
        QCOMPARE(m_court->busy(), 1);
        QVERIFY(waitForSheet());
        ActReview r = shown();
        QCOMPARE(r.attachment->name, u"1700000000_card.pdf"_s);
        QCOMPARE(r.attachment->file, std::optional<QString>(u"1700000000_card.pdf"_s));
        QCOMPARE(r.attachment->link, std::optional<QString>(page.toString()));
        QCOMPARE(r.parsed.number, u"А40-215566/2023"_s);

        // A file elsewhere is read but never named as a stored copy.
        const QString elsewhere = dropFile(u"d"_s, u"card.pdf"_s, pdf(CourtActs::ruling()));
        m_court->ingestDownloaded(elsewhere, page, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(m_court->busy(), 0, TestMain::hangGuardMs);
        r = m_court->pending().constLast();
        QCOMPARE(r.attachment->name, u"card.pdf"_s);
        QVERIFY(!r.attachment->file);
    }
};

PELLANOR_TEST_MAIN(tst_CourtControllerIntake, .app = TestMain::App::gui)
#include "tst_CourtControllerIntake.moc"
