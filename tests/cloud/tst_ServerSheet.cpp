// The sign-in sheet against the TLS test server and a private Secret Service: typing with key events, signing
// in and registering, a refused sign-in that stores nothing, a server the system does not trust or whose
// certificate changed, the password reset, the prefills, and the account of a signed-in profile.
#include "ProfileTestBed.h"
#include "Settings.h"
#include "TestMain.h"

#include "Banner.h"
#include "CertificatePin.h"
#include "L10n.h"
#include "PauseTimer.h"
#include "ServerSheet.h"
#include "WindowSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ProfileTest;

namespace {

const QString email = u"anna@example.org"_s;
const QString rightPassword = QString::fromLatin1(TestServer::password);
using Mode = ServerSheetModel::Mode;

QString pinOf(const QString &url)
{
    Settings::app().reload();
    return Settings::app().string(CloudConfig::pinKey(url));
}

// Files under the home folder that hold `text` in the clear.
QStringList filesHolding(const QString &text)
{
    QStringList found;
    QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8()))
            found.append(f.fileName());
    }
    return found;
}

// Types `text` into `w` one key event per character; any script, unlike QTest::keyClicks.
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

// One sheet in a dialog of its own, as a window shows it, with a window sheet of its own.
struct ShownSheet
{
    std::shared_ptr<Workspace> ws;
    std::unique_ptr<WindowSheet> sheet;
    std::unique_ptr<QDialog> dialog;
    ServerSheet *view = nullptr;
    QStringList switched;

    ShownSheet(std::shared_ptr<Workspace> workspace, ProfileTestBed &bed, bool addNew)
        : ws(std::move(workspace)), sheet(std::make_unique<WindowSheet>()),
          dialog(std::make_unique<QDialog>())
    {
        sheet->show(addNew ? u"addAccount"_s : u"server"_s);
        view = new ServerSheet(
            sheet.get(), ws.get(), bed.manager.get(), bed.actions.get(),
            [this](const QString &id) { switched.append(id); }, addNew, dialog.get());
        auto *column = new QVBoxLayout(dialog.get());
        column->addWidget(view);
        dialog->show();
    }

    ServerSheetModel &model() const { return *view->model(); }
    bool closed() const { return !sheet->isOpen(); }

    // Opens the server section and types the address.
    void typeAddress(const QString &url)
    {
        auto *disclosure = view->findChild<QToolButton *>(u"serverDisclosure"_s);
        if (!disclosure->isChecked())
            QTest::mouseClick(disclosure, Qt::LeftButton);
        view->urlField()->clear();
        typeText(view->urlField(), url);
    }

    // Key presses into the e-mail and password fields, then Return in the password field.
    void typeAndSubmit(const QString &mail, const QString &pw)
    {
        typeText(view->emailField(), mail);
        typeText(view->passwordField(), pw);
        QTest::keyClick(view->passwordField(), Qt::Key_Return);
    }

    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !model().busy(); }, TestMain::hangGuardMs);
    }

    // The keychain has answered for a remembered password.
    bool waitFilled()
    {
        return QTest::qWaitFor([this] { return !model().filling(); }, TestMain::hangGuardMs);
    }

    QString banner() const { return view->banner()->isVisible() ? view->banner()->text() : QString(); }
};

class tst_ServerSheet : public QObject
{
    Q_OBJECT

    // First: HOME and XDG_* point into a folder of its own before anything reads them.
    SecretServiceSession m_session{SecretServiceSession::Keyring::unlocked};
    TestServer m_h;
    ProfileTestBed m_bed{m_h};
    QSslCertificate m_cert;

    std::unique_ptr<ShownSheet> addAccount()
    {
        return std::make_unique<ShownSheet>(m_bed.local(), m_bed, true);
    }
    void trustServer() { m_bed.actions->setTrust(TrustCheck::withAuthorities({m_cert})); }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        QVERIFY2(m_session.isValid(), "no session bus with a Secret Service");
        QVERIFY2(m_h.start(&why), qPrintable(why));
        m_cert = serverCertificate(m_h.port());
        QVERIFY(!m_cert.isNull());
    }

    void init() { m_bed.fresh(); }
    void cleanupTestCase() { m_bed.reset(); }

    // --- the primary button ---

    // The rows of the form's first steps; the second step of a reset is reached through the server
    // (resetInTwoSteps).
    void primaryButtonNeedsUsableInput_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<bool>("enabled");
        const int login = int(Mode::login), reg = int(Mode::registration), forgot = int(Mode::forgot);
        for (int m : {login, reg, forgot}) {
            const QByteArray name = "mode " + QByteArray::number(m);
            QTest::newRow(QByteArray(name + ", no at sign").constData())
                << m << u"anna.example.org"_s << u"12345678"_s << false;
            QTest::newRow(QByteArray(name + ", no full stop").constData())
                << m << u"anna@example"_s << u"12345678"_s << false;
        }
        QTest::newRow("login, any password") << login << email << u"x"_s << true;
        QTest::newRow("login, no password") << login << email << QString() << false;
        QTest::newRow("register, 7") << reg << email << u"1234567"_s << false;
        QTest::newRow("register, 8") << reg << email << u"12345678"_s << true;
        // Characters as the user sees them: a letter with a combining accent is one.
        QTest::newRow("register, 7 seen in 8 units") << reg << email << u"e\u0301bcdefg"_s << false;
        QTest::newRow("forgot, e-mail only") << forgot << email << QString() << true;
    }

    void primaryButtonNeedsUsableInput()
    {
        QFETCH(int, mode);
        QFETCH(QString, mail);
        QFETCH(QString, pw);
        QFETCH(bool, enabled);
        auto s = addAccount();
        if (Mode(mode) == Mode::forgot)
            QTest::mouseClick(s->view->findChild<QPushButton *>(u"resetToggle"_s), Qt::LeftButton);
        else if (Mode(mode) == Mode::registration)
            QTest::mouseClick(s->view->findChild<QPushButton *>(u"modeRegister"_s), Qt::LeftButton);
        QCOMPARE(int(s->model().mode()), mode);
        typeText(s->view->emailField(), mail);
        if (s->view->passwordField()->isVisible())
            typeText(s->view->passwordField(), pw);
        QCOMPARE(s->view->primaryButton()->isEnabled(), enabled);
        QCOMPARE(s->model().canSubmit(), enabled);
    }

    // --- signing in ---

    // A wrong password shows the server's refusal, keeps the sheet open with the fields as typed, and stores
    // nothing: no profile, no session, no password, no pin.
    void wrongPasswordStoresNothing()
    {
        trustServer();
        m_h.session(email);
        const QString url = m_h.url(0);
        const QByteArray settingsBefore = fileBytes(Settings::app().filePath());
        auto s = addAccount();
        s->typeAddress(url);
        s->typeAndSubmit(email, u"not the password"_s);
        QVERIFY(s->waitIdle());

        QCOMPARE(s->banner(), L(u"acc.err.bad_credentials"_s));
        QVERIFY(!s->closed());
        QCOMPARE(s->view->emailField()->text(), email);
        QCOMPARE(s->view->passwordField()->text(), u"not the password"_s);
        QVERIFY(s->view->primaryButton()->isEnabled());
        QVERIFY(Profiles::all().isEmpty());
        QVERIFY(m_bed.manager->profiles().isEmpty());
        const QString id = url + u'|' + email;
        QVERIFY(!StoredSecrets::get(CloudConfig::sessionAccount(id)));
        QVERIFY(!StoredSecrets::get(Profiles::passwordAccount(id)));
        QCOMPARE(fileBytes(Settings::app().filePath()), settingsBefore);
        QVERIFY(s->switched.isEmpty());
    }

    // The right password: the sheet closes, the profile and its session are stored, the password goes to
    // the keychain and into no file, and the window switches to the new profile.
    void signInSavesProfileAndPassword()
    {
        trustServer();
        m_h.session(email);
        const QString url = m_h.url(0);
        auto s = addAccount();
        s->typeAddress(url);
        s->typeAndSubmit(u"Anna@Example.org"_s, rightPassword);
        QVERIFY(s->waitIdle());

        QVERIFY2(s->closed(), qPrintable(s->banner()));
        const SavedProfile p{url, email};
        QCOMPARE(Profiles::all(), QList<SavedProfile>{p});
        QCOMPARE(m_bed.manager->profiles(), Profiles::all());
        QVERIFY(StoredSecrets::config(p).isLoggedIn());
        QCOMPARE(StoredSecrets::password(p), rightPassword);
        QCOMPARE(filesHolding(rightPassword), QStringList());
        // The id keeps the e-mail lower-cased, whatever was typed. The window switches after the sheet's
        // pause.
        PauseTimer::fireAll();
        QCOMPARE(s->switched, QStringList{p.id()});
    }

    // Without "remember" the password is kept nowhere.
    void rememberOffKeepsNoPassword()
    {
        trustServer();
        m_h.session(email);
        const QString url = m_h.url(0);
        auto s = addAccount();
        s->typeAddress(url);
        {
            // On the box itself: the row is wider than the text.
            auto *box = s->view->findChild<QCheckBox *>(u"rememberBox"_s);
            QStyleOptionButton option;
            option.initFrom(box);
            QTest::mouseClick(
                box, Qt::LeftButton, Qt::NoModifier,
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
        }
        QVERIFY(!s->model().remember());
        s->typeAndSubmit(email, rightPassword);
        QVERIFY(s->waitIdle());
        QVERIFY2(s->closed(), qPrintable(s->banner()));
        QVERIFY(!StoredSecrets::password(SavedProfile{url, email}));
    }

    // A server with no pin that the system does not trust gets nothing until the user has seen and confirmed
    // its fingerprint; the confirmed fingerprint is then the pin. Forgetting it asks again.
    void untrustedServerShowsTheFingerprint()
    {
        m_h.session(email);
        m_h.clearRequests();
        const QString url = m_h.url(0);
        auto s = addAccount();
        QVERIFY(!s->view->trustPanel()->isVisible());
        s->typeAddress(url);
        s->typeAndSubmit(email, rightPassword);
        QVERIFY(s->waitIdle());

        const QString observed = CertificatePin(m_cert).observed();
        QVERIFY(!s->closed());
        QVERIFY(s->view->trustPanel()->isVisible());
        QVERIFY(s->view->untrustedFingerprintLabel()->text().contains(CloudConfig::pretty(observed)));
        QVERIFY(!s->banner().isEmpty());
        QVERIFY(m_h.requestLines().isEmpty()); // the password never left
        QVERIFY(pinOf(url).isEmpty());
        QVERIFY(Profiles::all().isEmpty());
        QCOMPARE(s->view->fingerprintLabel()->text(), L(u"acc.fpNew"_s));

        // Another address is another server: its check is not offered for this one.
        s->typeAddress(url + u"/other"_s);
        QVERIFY(!s->view->trustPanel()->isVisible());
        s->typeAddress(url);
        QVERIFY(s->view->trustPanel()->isVisible());

        QTest::mouseClick(s->view->trustButton(), Qt::LeftButton);
        QVERIFY(s->waitIdle());
        QVERIFY2(s->closed(), qPrintable(s->banner()));
        QCOMPARE(pinOf(url), observed);
        QCOMPARE(Profiles::all(), (QList<SavedProfile>{SavedProfile{url, email}}));

        // The pin shows in the server section of the next sheet; forgetting it stores an empty pin.
        auto again = addAccount();
        again->typeAddress(url);
        QCOMPARE(again->view->fingerprintLabel()->text(),
                 L(u"srv.fp"_s) + u": "_s + CloudConfig::pretty(observed));
        auto *forget = again->view->findChild<QPushButton *>(u"forgetPin"_s);
        QVERIFY(forget->isVisible());
        QTest::mouseClick(forget, Qt::LeftButton);
        QCOMPARE(pinOf(url), QString());
        QVERIFY(Settings::app().contains(CloudConfig::pinKey(url)));
        QCOMPARE(again->view->fingerprintLabel()->text(), L(u"acc.fpNew"_s));
        QVERIFY(!forget->isVisible());
        QCOMPARE(again->banner(), L(u"acc.fpWasReset"_s));

        // Without a pin the server is untrusted again: nothing is sent before a new confirmation.
        m_h.clearRequests();
        again->typeAndSubmit(email, rightPassword);
        QVERIFY(again->waitIdle());
        QVERIFY(again->view->trustPanel()->isVisible());
        QVERIFY(m_h.requestLines().isEmpty());
        QVERIFY(!again->closed());
    }

    // A stored pin the server no longer matches: both fingerprints are shown and nothing is sent; the new one
    // is trusted only once the user says they compared it, and then becomes the pin.
    void changedCertificateCanBeTrusted()
    {
        m_h.session(email);
        const QString url = m_h.url(0);
        const QString old(64, u'C');
        Settings::app().setValue(CloudConfig::pinKey(url), old);
        m_h.clearRequests();
        auto s = addAccount();
        s->typeAddress(url);
        s->typeAndSubmit(email, rightPassword);
        QVERIFY(s->waitIdle());
        QCOMPARE(s->banner(), L(u"cloud.err.cert"_s));
        QVERIFY(s->view->trustPanel()->isVisible());
        const QString observed = CertificatePin(m_cert).observed();
        const QString shown = s->view->untrustedFingerprintLabel()->text();
        QVERIFY2(shown.contains(CloudConfig::pretty(old)) && shown.contains(CloudConfig::pretty(observed)),
                 qPrintable(shown));
        QVERIFY(!s->view->trustButton()->isEnabled());
        QVERIFY(m_h.requestLines().isEmpty());
        QVERIFY(Profiles::all().isEmpty());
        QCOMPARE(pinOf(url), old);

        QTest::mouseClick(s->view->comparedBox(), Qt::LeftButton);
        QVERIFY(s->view->trustButton()->isEnabled());
        QTest::mouseClick(s->view->trustButton(), Qt::LeftButton);
        QVERIFY(s->waitIdle());
        QVERIFY2(s->closed(), qPrintable(s->banner()));
        QCOMPARE(pinOf(url), observed);
        QCOMPARE(Profiles::all(), (QList<SavedProfile>{SavedProfile{url, email}}));
    }

    // The signed-in profile's server presents another certificate: its engine and account say so with both
    // fingerprints and send nothing; trusting the new one after the check pins it and the sync goes on.
    void changedCertificateOfTheAccount()
    {
        const QString url = m_h.url(0);
        const auto p = m_bed.signIn(url, email);
        QVERIFY(p);
        const auto ws = m_bed.open(p->id());
        QTRY_VERIFY_WITH_TIMEOUT(ProfileTestBed::settled(*ws) && ws->sync()->isIdle(), TestMain::hangGuardMs);
        const QString old(64, u'D');
        Settings::app().setValue(CloudConfig::pinKey(url), old);
        m_h.clearRequests();
        ws->sync()->start();
        QVERIFY(QTest::qWaitFor([&] { return ws->sync()->isIdle(); }, TestMain::hangGuardMs));
        const CloudSync::Status status = ws->sync()->status();
        QCOMPARE(status.kind(), CloudSync::Status::Kind::certChanged);
        const QString observed = CertificatePin(m_cert).observed();
        QCOMPARE(status.pinned(), old);
        QCOMPARE(status.presented(), observed);
        QVERIFY(m_h.requestLines().isEmpty());

        auto s = std::make_unique<ShownSheet>(ws, m_bed, false);
        QVERIFY(s->view->accountSection()->isVisible());
        QCOMPARE(s->view->findChild<QLabel *>(u"sheetTitle"_s)->text(), L(u"cloud.certChanged"_s));
        QVERIFY(!s->view->findChild<QLabel *>(u"signedInAs"_s)->isVisible());
        QVERIFY(s->view->trustPanel()->isVisible());
        const QString shown = s->view->untrustedFingerprintLabel()->text();
        QVERIFY2(shown.contains(CloudConfig::pretty(old)) && shown.contains(CloudConfig::pretty(observed)),
                 qPrintable(shown));
        QVERIFY(!s->view->trustButton()->isEnabled());
        QTest::mouseClick(s->view->trustButton(), Qt::LeftButton);
        QCOMPARE(pinOf(url), old);

        QTest::mouseClick(s->view->comparedBox(), Qt::LeftButton);
        QTest::mouseClick(s->view->trustButton(), Qt::LeftButton);
        QCOMPARE(pinOf(url), observed);
        QTRY_VERIFY_WITH_TIMEOUT(ProfileTestBed::settled(*ws), TestMain::hangGuardMs);
        QVERIFY(!s->view->trustPanel()->isVisible());
        QVERIFY(s->view->findChild<QLabel *>(u"signedInAs"_s)->isVisible());
    }

    // Registering: differing passwords are refused before any request; equal ones make the account.
    void registrationChecksTheRepeat()
    {
        trustServer();
        const QString url = m_h.url(0);
        auto s = addAccount();
        s->typeAddress(url);
        QTest::mouseClick(s->view->findChild<QPushButton *>(u"modeRegister"_s), Qt::LeftButton);
        QCOMPARE(s->model().mode(), Mode::registration);
        QVERIFY(s->view->password2Field()->isVisible());
        QCOMPARE(s->view->primaryButton()->text(), L(u"acc.signup"_s));
        typeText(s->view->emailField(), u"boris@example.org"_s);
        typeText(s->view->passwordField(), u"1234567"_s);
        QVERIFY(!s->view->primaryButton()->isEnabled());
        typeText(s->view->passwordField(), u"8"_s);
        QVERIFY(s->view->primaryButton()->isEnabled());
        typeText(s->view->password2Field(), u"different"_s);
        m_h.clearRequests();
        QTest::keyClick(s->view->password2Field(), Qt::Key_Return);
        QVERIFY(s->waitIdle());
        QCOMPARE(s->banner(), L(u"acc.err.mismatch"_s));
        // (Only the registration counts: the previous test's account may still be syncing.)
        QVERIFY(m_h.requestLines(u"api/register"_s).isEmpty());

        s->view->password2Field()->clear();
        typeText(s->view->password2Field(), u"12345678"_s);
        QTest::keyClick(s->view->password2Field(), Qt::Key_Return);
        QVERIFY(s->waitIdle());
        QVERIFY2(s->closed(), qPrintable(s->banner()));
        QVERIFY(!m_h.account(u"boris@example.org"_s).isEmpty());
    }

    // --- the password reset ---

    void resetInTwoSteps_data()
    {
        QTest::addColumn<bool>("byEmail");
        QTest::newRow("code by e-mail") << true;
        QTest::newRow("request to the administrator") << false;
    }

    void resetInTwoSteps()
    {
        QFETCH(bool, byEmail);
        trustServer();
        m_h.session(email);
        m_h.rule({{u"forgotByEmail"_s, byEmail}, {u"resetCode"_s, u"424242"_s}});
        const QString url = m_h.url(0);
        auto s = addAccount();
        s->typeAddress(url);
        QTest::mouseClick(s->view->findChild<QPushButton *>(u"resetToggle"_s), Qt::LeftButton);
        QCOMPARE(s->model().mode(), Mode::forgot);
        QVERIFY(!s->view->passwordField()->isVisible());
        QVERIFY(!s->view->findChild<QWidget *>(u"modePicker"_s)->isVisible());
        QCOMPARE(s->view->primaryButton()->text(), L(u"acc.sendReq"_s));
        typeText(s->view->emailField(), email);
        QTest::keyClick(s->view->emailField(), Qt::Key_Return);
        QVERIFY(s->waitIdle());
        m_h.clearRules();

        if (!byEmail) {
            QCOMPARE(s->banner(), L(u"acc.reqSent"_s));
            QVERIFY(!s->model().codeSent());
            QVERIFY(!s->view->codeField()->isVisible());
            return;
        }
        QCOMPARE(s->banner(), L(u"acc.codeSent"_s));
        QVERIFY(s->view->codeField()->isVisible());
        QCOMPARE(s->view->primaryButton()->text(), L(u"acc.setPw"_s));
        typeText(s->view->codeField(), u"424"_s);
        typeText(s->view->passwordField(), u"a brand new password"_s);
        QVERIFY(!s->view->primaryButton()->isEnabled());
        typeText(s->view->codeField(), u"242"_s);
        QVERIFY(s->view->primaryButton()->isEnabled());
        QTest::keyClick(s->view->codeField(), Qt::Key_Return);
        QVERIFY(s->waitIdle());
        QCOMPARE(s->banner(), L(u"acc.pwChanged"_s));
        QCOMPARE(s->model().mode(), Mode::login);
        QCOMPARE(s->view->passwordField()->text(), QString());
        QCOMPARE(s->view->emailField()->text(), email);

        // The new password signs in.
        typeText(s->view->passwordField(), u"a brand new password"_s);
        QTest::keyClick(s->view->passwordField(), Qt::Key_Return);
        QVERIFY(s->waitIdle());
        QVERIFY2(s->closed(), qPrintable(s->banner()));
    }

    // --- prefills ---

    // Typing the e-mail of a saved profile, in capitals or with blanks, fills in its remembered password and
    // its address, but only while the password field is empty.
    void typingAKnownEmailFillsThePassword()
    {
        const QString url = m_h.url(1);
        QVERIFY(m_bed.signIn(url, email));
        auto s = addAccount();
        typeText(s->view->emailField(), u"  Anna@Example.ORG "_s);
        QVERIFY(s->waitFilled());
        QCOMPARE(s->view->passwordField()->text(), rightPassword);
        QCOMPARE(s->view->urlField()->text(), url);

        auto typedFirst = addAccount();
        typeText(typedFirst->view->passwordField(), u"mine"_s);
        typeText(typedFirst->view->emailField(), email);
        QVERIFY(typedFirst->waitFilled());
        QCOMPARE(typedFirst->view->passwordField()->text(), u"mine"_s);
        QCOMPARE(typedFirst->view->urlField()->text(), QString());

        auto unknown = addAccount();
        typeText(unknown->view->emailField(), u"nobody@example.org"_s);
        QCOMPARE(unknown->view->passwordField()->text(), QString());
    }

    // A profile on the default server leaves the address field empty; blanks in it also mean the default
    // server, whose pin the server section then shows.
    void defaultServerLeavesTheAddressEmpty()
    {
        const QString url = CloudConfig::defaultURL();
        QVERIFY(Profiles::remember(url, email));
        m_bed.manager->setProfiles(Profiles::all());
        Settings::app().setValue(CloudConfig::pinKey(url), QString(u"ab"_s + QString(62, u'0')));
        const auto ws = m_bed.open(SavedProfile{url, email}.id());
        QCOMPARE(ws->id(), SavedProfile({url, email}).id());

        auto s = std::make_unique<ShownSheet>(ws, m_bed, false);
        QVERIFY(s->view->formSection()->isVisible());
        QCOMPARE(s->view->findChild<QLabel *>(u"sheetTitle"_s)->text(), L(u"acc.needLogin"_s));
        QCOMPARE(s->view->emailField()->text(), email);
        QCOMPARE(s->view->urlField()->text(), QString());
        s->typeAddress(u" \t "_s);
        QCOMPARE(s->model().resolvedURL(), url);
        QVERIFY(s->view->fingerprintLabel()->text().endsWith(u"AB:00:00"_s + QString(u":00"_s).repeated(29)));
    }

    // --- the account of a signed-in profile ---

    // The window's own signed-in profile shows the account; signing out closes the sheet, and the next sheet
    // asks to sign in again with the profile's e-mail, address and remembered password filled in.
    void accountAndSignOut()
    {
        const QString url = m_h.url(0);
        const auto p = m_bed.signIn(url, email);
        QVERIFY(p);
        const auto ws = m_bed.open(p->id());
        QTRY_VERIFY_WITH_TIMEOUT(ProfileTestBed::settled(*ws), TestMain::hangGuardMs);

        auto s = std::make_unique<ShownSheet>(ws, m_bed, false);
        QVERIFY(s->view->accountSection()->isVisible());
        QVERIFY(!s->view->formSection()->isVisible());
        QCOMPARE(s->view->findChild<QLabel *>(u"sheetTitle"_s)->text(), L(u"acc.title"_s));
        QVERIFY(s->view->findChild<QLabel *>(u"signedInAs"_s)->text().contains(email));
        QCOMPARE(s->view->findChild<QLabel *>(u"accountHost"_s)->text(), u"127.0.0.1"_s);

        QTest::mouseClick(s->view->findChild<QPushButton *>(u"signOut"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(s->closed(), TestMain::hangGuardMs);
        QCOMPARE(ws->sync()->status().kind(), CloudSync::Status::Kind::needsLogin);

        auto again = std::make_unique<ShownSheet>(ws, m_bed, false);
        QVERIFY(again->view->formSection()->isVisible());
        QCOMPARE(again->view->findChild<QLabel *>(u"sheetTitle"_s)->text(), L(u"acc.needLogin"_s));
        QVERIFY(!again->view->findChild<QWidget *>(u"modePicker"_s)->isVisible());
        QCOMPARE(again->view->emailField()->text(), email);
        QCOMPARE(again->view->urlField()->text(), url);
        QVERIFY(again->waitFilled());
        QCOMPARE(again->view->passwordField()->text(), rightPassword);

        // Signing in again to the window's own profile closes the sheet and switches nothing.
        QTest::keyClick(again->view->passwordField(), Qt::Key_Return);
        QVERIFY(again->waitIdle());
        QVERIFY2(again->closed(), qPrintable(again->banner()));
        QTRY_VERIFY_WITH_TIMEOUT(ProfileTestBed::settled(*ws), TestMain::hangGuardMs);
        QVERIFY(again->switched.isEmpty());
    }
};

PELLANOR_TEST_MAIN(tst_ServerSheet, .app = TestMain::App::widgets)

#include "tst_ServerSheet.moc"
