// Copying cases with their act files between the local database and online profiles: every copied act gets
// a file of its own, missing acts come from the source's server, the copies reach the target's server, and
// what changed in the target while the copy waited for a download stands.
#include "CaseStore.h"
#include "Clock.h"
#include "ProfileTestBed.h"
#include "TestMain.h"

#include "ActFileCopy.h"
#include "L10n.h"
#include "RecordCoder.h"
#include "Toasts.h"
#include "UuidText.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace ProfileTest;

namespace {

const QString email = u"vera@example.org"_s;

bool isFreshName(const QString &name, const QString &ext)
{
    const qsizetype cut = ext.isEmpty() ? name.size() : name.size() - ext.size() - 1;
    if (!ext.isEmpty() && !name.endsWith(u'.' + ext))
        return false;
    const auto id = UuidText::parse(QStringView(name).left(cut));
    return id && UuidText::toString(*id) == name.left(cut);
}

QJsonObject caseJson(const CourtCase &c)
{
    return QJsonDocument::fromJson(RecordCoder::encodeCase(c)).object();
}

// The names of act files the cases point at.
QSet<QString> referenced(const QList<CourtCase> &cases)
{
    QSet<QString> names;
    for (const CourtCase &c : cases)
        for (const CaseAttachment &a : c.attachments)
            if (a.file)
                names.insert(*a.file);
    return names;
}

} // namespace

class tst_ProfileActionsCopy : public QObject
{
    Q_OBJECT

    // First: HOME and XDG_* point into a folder of its own before anything reads them.
    SecretServiceSession m_session{SecretServiceSession::Keyring::unlocked};
    TestServer m_h;
    ProfileTestBed m_bed{m_h};

    // An online profile of `email` whose workspace is open and has synced.
    std::shared_ptr<Workspace> online(int n = 0)
    {
        const auto p = m_bed.signIn(m_h.url(n), email);
        if (!p)
            return nullptr;
        auto ws = m_bed.open(p->id());
        QCoro::waitFor(ws->sync()->sync()); // a whole pass: the server's cases are in
        return ProfileTestBed::settled(*ws) ? ws : nullptr;
    }

    // Puts cases (and act files) on the server's account.
    void seed(const QList<CourtCase> &cases, const QHash<QString, QByteArray> &files)
    {
        m_h.session(email);
        QJsonArray list;
        for (const CourtCase &c : cases)
            list.append(caseJson(c));
        QJsonObject encoded;
        for (auto it = files.begin(); it != files.end(); ++it)
            encoded.insert(it.key(), QString::fromLatin1(it.value().toBase64()));
        const QJsonObject answer = m_h.control(
            "POST", u"/account"_s, {{u"email"_s, email}, {u"cases"_s, list}, {u"files"_s, encoded}});
        if (!answer.value(u"ok"_s).toBool())
            qWarning("seeding the account failed: %s", QJsonDocument(answer).toJson().constData());
    }

    int copy(const QList<CourtCase> &cases, const std::shared_ptr<Workspace> &from, const QString &to)
    {
        return QCoro::waitFor(m_bed.actions->copy(cases, from, to));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        QVERIFY2(m_session.isValid(), "no session bus with a Secret Service");
        QVERIFY2(m_h.start(&why), qPrintable(why));
    }

    void init() { m_bed.fresh(); }
    void cleanupTestCase() { m_bed.reset(); }

    void freshName_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("ext");
        QTest::newRow("extension") << u"ruling.pdf"_s << u"pdf"_s;
        QTest::newRow("none") << u"scan"_s << QString();
        QTest::newRow("last one counts") << u"acts.tar.gz"_s << u"gz"_s;
        QTest::newRow("hidden file") << u".notice"_s << QString();
        QTest::newRow("trailing dot") << u"notice."_s << QString();
        QTest::newRow("Cyrillic") << u"решение суда.ДОКХ"_s << u"ДОКХ"_s;
    }

    void freshName()
    {
        QFETCH(QString, stored);
        QFETCH(QString, ext);
        QCOMPARE(ActFileCopy::extension(stored), ext);
        const QString a = ActFileCopy::freshName(stored);
        QVERIFY2(isFreshName(a, ext), qPrintable(a));
        QVERIFY(a != ActFileCopy::freshName(stored));
    }

    // Copying into the workspace itself (also through an id that is not saved) changes nothing.
    void intoItselfChangesNothing()
    {
        const auto local = m_bed.local();
        CourtCase c = newCase(u"А40-1/2025"_s);
        c.attachments.append(attachment(u"ruling.pdf"_s, "ruling"));
        local->store().setCases({c});
        const auto before = fileIdentity(local->store().filePath());
        QCOMPARE(copy({c}, local, Workspace::localID), 0);
        QCOMPARE(copy({c}, local, u"https://nowhere.example|x@example.org"_s), 0);
        QCOMPARE(fileIdentity(local->store().filePath()), before);
        QCOMPARE(local->store().cases(), QList<CourtCase>{c});
        QCOMPARE(actFolder(), QStringList{u"ruling.pdf"_s});
    }

    // Local to online: each act file is copied to a new name, an act without a file keeps its name and link
    // but shares no file, a name that is not plain is left alone; the copies and their files reach the
    // server.
    void localToOnline()
    {
        const auto target = online();
        QVERIFY(target);
        const auto local = m_bed.local();
        CourtCase c = newCase(u"А40-2/2025"_s);
        c.notes = u"копия с актами"_s;
        c.attachments = {attachment(u"ruling.pdf"_s, "the ruling"), attachment(u"missing.pdf"_s, {}),
                         attachment(u"../outside.pdf"_s, {})};
        CaseAttachment linkOnly = attachment(u"unused"_s, {});
        linkOnly.file.reset();
        c.attachments.append(linkOnly);
        local->store().setCases({c});
        const QDateTime start = IsoDate::floorToSecond(Clock::now());

        QCOMPARE(copy({c}, local, target->id()), 1);

        QCOMPARE(local->store().cases(), QList<CourtCase>{c}); // the source is never changed
        QCOMPARE(actBytes(u"ruling.pdf"_s), "the ruling"_ba);
        const CourtCase *copied = findIn(target->store().cases(), c.id);
        QVERIFY(copied);
        QVERIFY(copied->updated >= start);
        const QString fresh = copied->attachments.at(0).file.value_or(QString());
        QVERIFY2(isFreshName(fresh, u"pdf"_s), qPrintable(fresh));
        QCOMPARE(actBytes(fresh), "the ruling"_ba);
        QCOMPARE(copied->attachments.at(1).file, std::nullopt);
        QCOMPARE(copied->attachments.at(1).name, c.attachments.at(1).name);
        QCOMPARE(copied->attachments.at(1).link, c.attachments.at(1).link);
        QCOMPARE(copied->attachments.at(2), c.attachments.at(2));
        QCOMPARE(copied->attachments.at(3), c.attachments.at(3));
        CourtCase expected = c;
        expected.attachments[0].file = fresh;
        expected.attachments[1].file.reset();
        expected.updated = copied->updated;
        QCOMPARE(*copied, expected);

        // The target's engine takes it from here.
        QTRY_VERIFY_WITH_TIMEOUT(findIn(m_h.serverCases(email), c.id) && ProfileTestBed::settled(*target),
                                 TestMain::hangGuardMs);
        QCOMPARE(*findIn(m_h.serverCases(email), c.id), *copied);
        const QJsonObject files = m_h.account(email).value(u"files"_s).toObject();
        QCOMPARE(files.keys(), QStringList{fresh});
        QCOMPARE(files.value(fresh).toObject().value(u"sha256"_s).toString(), sha256("the ruling"));
    }

    // Online to local: an act the source has only on its server is fetched first, then copied; one the server
    // does not have either leaves the copy without a file.
    void onlineToLocalFetchesMissingActs()
    {
        CourtCase c = newCase(u"А40-3/2025"_s);
        c.attachments = {attachment(u"decision.pdf"_s, {}), attachment(u"gone.pdf"_s, {})};
        seed({c}, {{u"decision.pdf"_s, "the decision"_ba}});
        const auto source = online();
        QVERIFY(source);
        QVERIFY(findIn(source->store().cases(), c.id));
        QVERIFY(actFolder().isEmpty());
        m_h.clearRequests();

        QCOMPARE(copy(source->store().cases(), source, Workspace::localID), 1);

        const CourtCase *copied = findIn(m_bed.local()->store().cases(), c.id);
        QVERIFY(copied);
        const QString fresh = copied->attachments.at(0).file.value_or(QString());
        QVERIFY2(isFreshName(fresh, u"pdf"_s), qPrintable(fresh));
        QCOMPARE(actBytes(fresh), "the decision"_ba);
        QCOMPARE(actBytes(u"decision.pdf"_s), "the decision"_ba); // the source's act is here now too
        QCOMPARE(copied->attachments.at(1).file, std::nullopt);
        const QStringList fetched = m_h.requestLines(u"api/files/"_s);
        QCOMPARE(fetched, (QStringList{u"GET api/files/decision.pdf"_s, u"GET api/files/gone.pdf"_s}));
        QCOMPARE(actFolderSet(), (QSet<QString>{u"decision.pdf"_s, fresh}));
    }

    // A case already in the target is replaced where it stands, with a new change time, and the toast counts
    // every case handed in; the question names the target.
    void confirmedCopyReplacesInPlace()
    {
        const auto source = online();
        QVERIFY(source);
        CourtCase x = newCase(u"А40-4/2025"_s);
        CourtCase y = newCase(u"А40-5/2025"_s);
        source->store().setCases({x, y});
        const auto local = m_bed.local();
        const CourtCase p = newCase(u"before"_s), q = newCase(u"after"_s);
        CourtCase oldX = x;
        oldX.notes = u"an older copy"_s;
        local->store().setCases({p, oldX, q});

        QList<ProfileActions::CopyQuestion> asked;
        m_bed.actions->setConfirm([&](const ProfileActions::CopyQuestion &question) {
            asked.append(question);
            return true;
        });
        QSignalSpy finished(m_bed.actions.get(), &ProfileActions::copyFinished);
        m_bed.actions->confirmCopy({x, y}, source, Workspace::localID);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).message, u"Copy 2 case(s) to “Local database”?"_s);
        QCOMPARE(asked.at(0).info, L(u"prof.copyInfo"_s));
        QCOMPARE(asked.at(0).confirm, u"Copy"_s);
        QCOMPARE(asked.at(0).cancel, u"Cancel"_s);
        QCOMPARE(finished.size(), 0); // the copy starts once the question has closed

        QVERIFY(finished.wait(TestMain::hangGuardMs));
        QCOMPARE(finished.at(0).at(0).toInt(), 2);
        QTRY_COMPARE(Toasts::shared().message(), u"Copied: 2 → Local database"_s);
        const QList<CourtCase> list = local->store().cases();
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.at(0), p);
        QCOMPARE(list.at(1).id, x.id);
        QCOMPARE(list.at(1).notes, QString());
        QCOMPARE(list.at(2), q);
        QCOMPARE(list.at(3).id, y.id);

        // Into a profile: named by its e-mail.
        m_bed.actions->confirmCopy({p}, local, source->id());
        QCOMPARE(asked.last().message, u"Copy 1 case(s) to “"_s + email + u"”?"_s);
        QVERIFY(finished.wait(TestMain::hangGuardMs));
        QTRY_COMPARE(Toasts::shared().message(), u"Copied: 1 → "_s + email);
    }

    // Nothing to copy asks nothing; a cancelled question copies nothing and says nothing.
    void nothingOrCancelled()
    {
        const auto local = m_bed.local();
        const auto target = online();
        QVERIFY(target);
        int questions = 0;
        m_bed.actions->setConfirm([&](const ProfileActions::CopyQuestion &) {
            ++questions;
            return false;
        });
        QStringList toasts;
        connect(&Toasts::shared(), &Toasts::changed, this, [&] {
            if (!Toasts::shared().message().isEmpty())
                toasts.append(Toasts::shared().message());
        });
        m_bed.actions->confirmCopy({}, local, target->id());
        QTRY_COMPARE(toasts, QStringList{u"No cases to copy"_s});
        QCOMPARE(questions, 0);

        const QList<CourtCase> before = target->store().cases();
        m_bed.actions->confirmCopy({newCase(u"А40-6/2025"_s)}, local, target->id());
        QCOMPARE(questions, 1);
        QCoreApplication::processEvents(); // a copy once confirmed starts from the event loop
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(target->store().cases(), before);
        disconnect(&Toasts::shared(), &Toasts::changed, this, nullptr);
    }

    // While the copy waits for the source's server (held until the test lets it go), the target changes: a
    // case being copied is edited there, another is added. Both changes stand; the rest of the copy lands,
    // and the act copy that went unused is not left behind.
    void targetChangesDuringTheCopyStand()
    {
        CourtCase x = newCase(u"А40-7/2025"_s);
        x.attachments = {attachment(u"x.pdf"_s, {})};
        CourtCase y = newCase(u"А40-8/2025"_s);
        y.attachments = {attachment(u"y.pdf"_s, {})};
        seed({x, y}, {{u"x.pdf"_s, "x act"_ba}, {u"y.pdf"_s, "y act"_ba}});
        const auto source = online();
        QVERIFY(source);
        const auto local = m_bed.local();
        CourtCase oldX = x;
        oldX.attachments.clear();
        oldX.notes = u"copied last week"_s;
        local->store().setCases({oldX});

        m_h.clearRequests();
        m_h.hold(u"act"_s, u"GET"_s, u"api/files/"_s);
        QCoro::Task<int> running = m_bed.actions->copy(source->store().cases(), source, Workspace::localID);
        QVERIFY(m_h.waitHeld(u"act"_s));
        QCOMPARE(m_h.requestLines(u"api/files/"_s), QStringList{u"GET api/files/x.pdf"_s});
        CourtCase edited = oldX;
        edited.notes = u"edited while the copy ran"_s;
        local->store().upsert(edited);
        const CourtCase added = newCase(u"added while the copy ran"_s);
        local->store().upsert(added);
        m_h.release(u"act"_s);

        QCOMPARE(QCoro::waitFor(running), 2);
        const QList<CourtCase> list = local->store().cases();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).id, x.id);
        QCOMPARE(list.at(0).notes, u"edited while the copy ran"_s);
        QVERIFY(list.at(0).attachments.isEmpty());
        QCOMPARE(list.at(1).id, added.id);
        QCOMPARE(list.at(2).id, y.id);
        const QString yFile = list.at(2).attachments.at(0).file.value_or(QString());
        QCOMPARE(actBytes(yFile), "y act"_ba);
        QCOMPARE(CaseStore::loadFile(local->store().file()), list);
        // The source's fetched acts, and the one copy in use.
        QCOMPARE(actFolderSet(), (QSet<QString>{u"x.pdf"_s, u"y.pdf"_s, yFile}));
        QCOMPARE(referenced(list), QSet<QString>{yFile});
    }
};

PELLANOR_TEST_MAIN(tst_ProfileActionsCopy)
#include "tst_ProfileActionsCopy.moc"
