#pragma once

#include "ExtraSheet.h"
#include "SavedProfile.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class Workspace;

// What the calendar-link and feedback sheet of a window holds and does, without the widgets.
//
// Calendar: an online profile asks its server for a private subscription link to its hearings; the link is a
// key to the account's hearings, so it is kept in the secret store ("cal:" + workspace id), never in the
// plain settings. Feedback: a free text (and an optional reply address) goes to the default server without
// any sign-in. Failures are shown as a note under the form.
//
// A request outlives the sheet: a calendar link that arrives after the sheet closed is still stored, and a
// feedback that went through still thanks the user.
class ExtraSheetModel : public QObject
{
    Q_OBJECT
public:
    struct Servers
    {
        QString defaultServer; // feedback goes here; links made on it start with the product address
        QString productSite;
        static Servers standard();
    };

    ExtraSheetModel(ExtraSheet kind, const Workspace &workspace, Servers servers = Servers::standard(),
                    QObject *parent = nullptr);

    ExtraSheet kind() const { return m_kind; }
    // Only online profiles have calendar links.
    bool online() const { return m_profile.has_value(); }
    QString link() const { return m_link; }
    QString text() const { return m_text; }
    QString email() const { return m_email; }
    bool busy() const { return m_busy; }
    // The stored calendar link is still being read from the keychain.
    bool reading() const { return m_reading; }
    std::optional<QString> note() const { return m_note; }

    void setText(const QString &text);
    void setEmail(const QString &email);
    // At least three characters besides the white space around them, and no request running.
    bool canSend() const;
    bool canCopy() const { return online() && !m_link.isEmpty(); }
    bool canMakeLink() const { return online() && !m_busy; }

    // The view put the link on the clipboard.
    void linkCopied();
    // Creates the link, or a new one in its place (the server decides what becomes of the old one).
    QCoro::Task<> makeLink();
    QCoro::Task<> send();

    // The secret-store account of a workspace's link.
    static QString linkAccount(const QString &workspaceId) { return QStringLiteral("cal:") + workspaceId; }
    // Links made on the default server start with the product address, others with the server's own address.
    static QString linkBase(const QString &serverURL, const Servers &servers);
    // base + path, when the path is an absolute path of that same site; none for anything else (another
    // host, a scheme, "//host/…"), so the server cannot point the user elsewhere.
    static std::optional<QString> joinLink(const QString &base, const QString &path);

Q_SIGNALS:
    void changed();
    // The feedback went through: the sheet closes.
    void closeWanted();

private:
    // The stored calendar link, read without holding the main thread.
    QCoro::Task<> readLink();
    void setBusy(bool busy);

    ExtraSheet m_kind;
    QString m_workspaceId;
    std::optional<SavedProfile> m_profile;
    Servers m_servers;
    QString m_link;
    QString m_text;
    QString m_email;
    bool m_busy = false;
    bool m_reading = false;
    std::optional<QString> m_note;
};
