#pragma once

#include "ProfileActions.h"
#include "SavedProfile.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

// What the sign-in sheet shows and does, without its widgets: the form (sign in, register, reset a forgotten
// password), the account of a signed-in profile, and the check of a server the system does not trust. The
// sheet shows its fields and calls these operations; every change is announced by changed().
//
// Signing in and registering go through the profile actions, which store the session, the pin, the profile
// and the remembered password. A server with no pin that the system does not trust is never sent anything
// until the user has compared and confirmed its fingerprint (untrusted()); the confirmed fingerprint is what
// the sign-in then pins.
//
// Main thread only.
class ServerSheetModel : public QObject
{
    Q_OBJECT
public:
    // "register" is a keyword, hence `registration`.
    enum class Mode
    {
        login,
        registration,
        forgot
    };

    struct Message
    {
        QString text;
        bool success = false;
        friend bool operator==(const Message &, const Message &) = default;
    };

    // A server that the system does not trust and that has no pin, or whose certificate no longer matches
    // its pin: what the user must compare before trusting it.
    struct Untrusted
    {
        QString url;
        QString fingerprint;            // what becomes the pin: the key's, else the certificate's
        QString certificateFingerprint; // the certificate's
        QString pinned;                 // the pin it no longer matches; empty when there was none
    };

    ServerSheetModel(WorkspaceManager *manager, ProfileActions *actions, Workspace *workspace, bool addNew,
                     QObject *parent = nullptr);

    bool addNew() const { return m_addNew; }
    Workspace *workspace() const { return m_workspace; }

    Mode mode() const { return m_mode; }
    QString url() const { return m_url; }
    QString email() const { return m_email; }
    QString password() const { return m_password; }
    QString password2() const { return m_password2; }
    QString code() const { return m_code; }
    bool codeSent() const { return m_codeSent; }
    bool busy() const { return m_busy; }
    // A remembered password is still being read from the keychain.
    bool filling() const { return m_pending > 0; }
    const std::optional<Message> &message() const { return m_message; }
    bool showAdvanced() const { return m_showAdvanced; }
    bool remember() const { return m_remember; }
    int fpTick() const { return m_fpTick; }

    // Switching between sign-in and registration (the picker); the reset mode has its own toggle.
    void setMode(Mode mode);
    void setUrl(const QString &url);
    // As typed by the user: runs the prefill on typing.
    void typeEmail(const QString &email);
    void setEmail(const QString &email);
    void setPassword(const QString &password);
    void setPassword2(const QString &password);
    void setCode(const QString &code);
    void setShowAdvanced(bool open);
    void setRemember(bool remember);

    // The address field without surrounding spaces and tabs; the default server when that leaves nothing.
    QString resolvedURL() const;
    // The account of the window's signed-in profile is shown instead of the form.
    bool loggedIn() const { return m_loggedIn; }
    bool canSubmit() const;
    QString primaryTitle() const;
    QString title() const;
    // Sign in or register: offered outside the reset mode, for a further profile or the local database.
    bool showsModePicker() const;
    bool showsPassword() const;
    QString passwordLabel() const;
    bool showsPassword2() const { return m_mode == Mode::registration; }
    bool showsCode() const { return m_mode == Mode::forgot && m_codeSent; }
    bool showsRemember() const { return m_mode != Mode::forgot; }
    // The pin stored for the resolved address, in pairs; empty when none.
    QString prettyPin() const;
    QString fingerprintLine() const;
    QString resetToggleTitle() const;

    // The account section: the profile's e-mail (or the local database's name), its server's label, and its
    // address when it is a web address at all.
    QString accountEmail() const;
    QString accountHost() const;
    std::optional<QUrl> webAddress() const;

    // The server that awaits the user's check, if any: the window's profile's server when its certificate
    // changed, else the one at the resolved address that a sign-in could not trust.
    std::optional<Untrusted> untrusted() const;
    // A changed certificate is trusted only once the user has said they compared the new fingerprint.
    bool compared() const { return m_compared; }
    void setCompared(bool compared);
    bool canTrust() const;

    // Fills in the window's profile and its remembered password; run each time the sheet is shown.
    void prefillOnShowing();
    // Writes an empty pin for the resolved address: the next sign-in needs the system's trust or a
    // confirmation again.
    void forgetCertificate();
    void toggleReset();
    // The user compared the fingerprint and trusts the server: the request is sent again, with it. For the
    // signed-in profile's changed certificate the new fingerprint becomes the pin of its server and the sync
    // engines of that server start again.
    QCoro::Task<> confirmFingerprint();

    QCoro::Task<> submit();
    QCoro::Task<> syncNow();
    QCoro::Task<> signOut();

    // At least `count` user-perceived characters.
    static bool hasCharacters(const QString &text, int count);
    static bool acceptableEmail(const QString &email);
    // Spaces and tabs (not line breaks) removed at both ends.
    static QString trimBlanks(const QString &text);

Q_SIGNALS:
    void changed();
    // The sheet is to close (cancel, close, sign-out, a successful sign-in).
    void closeRequested();
    // After a successful sign-in to a profile other than the window's.
    void switchRequested(const QString &profileId);

private:
    void refreshLoggedIn();
    void setMessage(std::optional<Message> message);
    std::optional<SavedProfile> profile() const;
    // The address field's text for a profile's address: empty for the default server.
    static QString fieldURL(const QString &address);
    QString confirmedFor(const QString &url) const;
    // Fills in a profile's remembered password (and with `withAddress` its address) once the keychain has
    // answered, unless the user typed on meanwhile.
    QCoro::Task<> lendPassword(SavedProfile profile, QString forEmail, bool withAddress);

    QPointer<WorkspaceManager> m_manager;
    QPointer<ProfileActions> m_actions;
    QPointer<Workspace> m_workspace;
    bool m_addNew = false;

    Mode m_mode = Mode::login;
    QString m_url;
    QString m_email;
    QString m_password;
    QString m_password2;
    QString m_code;
    bool m_codeSent = false;
    bool m_busy = false;
    std::optional<Message> m_message;
    bool m_showAdvanced = false;
    bool m_remember = true;
    int m_fpTick = 0;
    bool m_loggedIn = false;
    bool m_compared = false;
    int m_pending = 0;

    std::optional<Untrusted> m_untrusted;
    // The fingerprint the user confirmed, and for which address.
    QString m_confirmedURL;
    QString m_confirmed;
};
