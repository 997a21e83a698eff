#pragma once

#include "ServerSheetModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class Banner;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class WindowSheet;

// The sign-in sheet of a window: the account of its signed-in profile, or the form to sign in, register or
// reset a password, with the server section and, for a server the system does not trust or whose certificate
// changed, its fingerprints to compare and confirm. It leaves by closing the window's sheet;
// after a sign-in to another profile it switches the window 0.3 s later.
//
// Its window grows with what it shows (the fingerprint check, the server section) as far as the screen
// allows; beyond that the sheet scrolls, so that no field is ever pressed below its size.
class ServerSheet : public QWidget
{
    Q_OBJECT
public:
    using SwitchProfile = std::function<void(const QString &profileId)>;

    static constexpr int width = 560;
    static constexpr int switchDelayMs = 300;

    // Without a window sheet it closes the dialog it sits in.
    ServerSheet(WindowSheet *sheet, Workspace *workspace, WorkspaceManager *manager, ProfileActions *actions,
                SwitchProfile switchProfile, bool addNew, QWidget *parent = nullptr);

    ServerSheetModel *model() const { return m_model; }

    QLineEdit *emailField() const { return m_email; }
    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *password2Field() const { return m_password2; }
    QLineEdit *codeField() const { return m_code; }
    QLineEdit *urlField() const { return m_url; }
    QPushButton *primaryButton() const { return m_primary; }
    QWidget *accountSection() const { return m_account; }
    QWidget *formSection() const { return m_form; }
    QWidget *trustPanel() const { return m_trust; }
    QPushButton *trustButton() const { return m_trustButton; }
    QLabel *fingerprintLabel() const { return m_fingerprint; }
    QLabel *untrustedFingerprintLabel() const { return m_untrustedFingerprint; }
    QCheckBox *comparedBox() const { return m_compared; }
    Banner *banner() const { return m_banner; }

    // The whole sheet at its width, without scrolling.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    QWidget *buildAccount();
    QWidget *buildForm();
    QWidget *buildTrust();
    void refresh();
    void leave();
    // The window the sheet sits in made as tall as the sheet wants, within the screen.
    void fitWindow();

    QPointer<WindowSheet> m_sheet;
    SwitchProfile m_switch;
    ServerSheetModel *m_model;
    bool m_prefilled = false;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_account = nullptr;
    QWidget *m_form = nullptr;
    Banner *m_banner = nullptr;

    // account section
    QLabel *m_badge = nullptr;
    QLabel *m_signedIn = nullptr;
    QLabel *m_host = nullptr;
    QPushButton *m_web = nullptr;
    QPushButton *m_close = nullptr;
    QProgressBar *m_accountBusy = nullptr;

    // form
    QWidget *m_modes = nullptr;
    QPushButton *m_login = nullptr;
    QPushButton *m_register = nullptr;
    QLineEdit *m_email = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_password2Label = nullptr;
    QLineEdit *m_password2 = nullptr;
    QLabel *m_codeLabel = nullptr;
    QLineEdit *m_code = nullptr;
    QCheckBox *m_remember = nullptr;
    QToolButton *m_disclosure = nullptr;
    QWidget *m_server = nullptr;
    QLineEdit *m_url = nullptr;
    QLabel *m_fingerprint = nullptr;
    QPushButton *m_forgetPin = nullptr;
    QWidget *m_trust = nullptr;
    QLabel *m_trustExplain = nullptr;
    QLabel *m_untrustedFingerprint = nullptr;
    QCheckBox *m_compared = nullptr;
    QPushButton *m_trustButton = nullptr;
    QPushButton *m_resetToggle = nullptr;
    QProgressBar *m_formBusy = nullptr;
    QPushButton *m_primary = nullptr;
};
