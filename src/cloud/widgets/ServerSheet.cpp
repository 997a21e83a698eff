/*
 * Shows a ServerSheetModel as a scrolling sheet and sends what the user does back to it. The
 * constructor builds the widgets once; from then on each change in the model runs refresh(), which
 * writes the model's state into the widgets, hides what does not apply and queues fitWindow() to
 * grow the window. Typing, ticks and clicks go the other way, into the model's setters and
 * actions, so the widgets hold no state of their own that decides anything. build() has to run
 * before the first refresh(), which uses the widgets without checking them for null. Closing and
 * switching profile start as signals of the model too, and the switch is made to outlive the
 * sheet.
 */
#include "ServerSheet.h"

#include "Banner.h"
#include "CloudConfig.h"
#include "Icons.h"
#include "L10n.h"
#include "PauseTimer.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"
#include "WindowSheet.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Wrapping text in the theme's muted colour. The format is fixed to plain text so that a string
// holding "<" or "&", such as a host or a fingerprint set later, is shown as it is and not taken
// for markup.
QLabel *mutedLabel(const QString &text, TextStyles::Style style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(TextStyles::font(style, parent->font()));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ViewPalette::color(ThemeColors::current().mutedText()));
    label->setPalette(p);
    return label;
}

// Each of the two sections has one of these at its buttons; refresh() shows and hides them with
// the model's busy().
QProgressBar *smallProgress(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, 0); // no end known: an indicator that only says "working"
    bar->setTextVisible(false);
    bar->setFixedSize(48, 8);
    return bar;
}

// A flat button in the accent colour that reads as a link. Auto-default is off because a push
// button in a dialog otherwise becomes the default one when it gets the focus, and Return would
// then press it instead of the section's main button.
QPushButton *linkButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, ViewPalette::color(ThemeColors::current().accent));
    b->setPalette(p);
    return b;
}

// QLineEdit::setText() puts the cursor at the end, so writing back the same text after each
// keystroke would make it jump while the user edits in the middle. It emits textChanged but not
// textEdited, which is the signal the fields are connected to, so a prefill does not come back to
// the model as typing.
void setTextIfOther(QLineEdit *field, const QString &text)
{
    // Only a change from elsewhere (a prefill) is written back, so the cursor stays where the user types.
    if (field->text() != text)
        field->setText(text);
}

} // namespace

// The model is a child of the sheet and goes with it. `workspace`, `manager`, `actions` and
// `addNew` are passed on to the model and not kept here; `sheet` may be null, and an empty
// `switchProfile` makes a switch request do nothing.
ServerSheet::ServerSheet(WindowSheet *sheet, Workspace *workspace, WorkspaceManager *manager,
                         ProfileActions *actions, SwitchProfile switchProfile, bool addNew, QWidget *parent)
    : QWidget(parent), m_sheet(sheet), m_switch(std::move(switchProfile)),
      m_model(new ServerSheetModel(manager, actions, workspace, addNew, this))
{
    setObjectName(u"serverSheet"_s);
    build();
    connect(m_model, &ServerSheetModel::changed, this, &ServerSheet::refresh);
    connect(m_model, &ServerSheetModel::closeRequested, this, &ServerSheet::leave);
    connect(m_model, &ServerSheetModel::switchRequested, this, [this](const QString &id) {
        // The window switches after the sheet has gone; the window's sheet lives as long as the window's
        // content, so a window closed meanwhile switches nothing.
        QObject *context = m_sheet ? static_cast<QObject *>(m_sheet.data()) : qApp;
        // The callback holds copies of the function and the id and not `this`, since the sheet may
        // already be destroyed when the 300 ms are over. Without a window sheet the application
        // object serves as context.
        PauseTimer::once(switchDelayMs, context, [sw = m_switch, id] {
            if (sw)
                sw(id);
        });
    });
    // The title, the main button and several labels are built without text and get it here, before
    // the first signal of the model.
    refresh();
}

void ServerSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Queued, so that it runs after the show has been handled: fitWindow() gives up on a window
    // that is not visible yet, and the sizes it measures are not settled during this event.
    QMetaObject::invokeMethod(this, &ServerSheet::fitWindow, Qt::QueuedConnection);
    // A show event comes again whenever the sheet is hidden and shown, but the prefill belongs to
    // the first showing. The flag is set before the call, so a show event arriving during the
    // prefill does not start a second one.
    if (!m_prefilled) {
        m_prefilled = true;
        m_model->prefillOnShowing();
    }
}

// Closes whatever holds the sheet. The pointer to the window sheet turns null by itself when that
// object is destroyed; then the enclosing dialog is rejected, and if the window is not a dialog
// either, nothing happens.
void ServerSheet::leave()
{
    if (m_sheet) {
        // Nothing of the sheet is used after this call, as closing may be the end of it.
        m_sheet->close();
        return;
    }
    // Shown without a window sheet: close the dialog it sits in.
    if (auto *dialog = qobject_cast<QDialog *>(window()))
        dialog->reject();
}

// Lays out one column inside a scroll area: header, account, trust panel, form, banner. Account
// and form take turns, while the trust panel stands between them so that it can appear with
// either. Widgets made with the sheet as parent move to m_body when their layout joins its column.
void ServerSheet::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"sheetScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The body is resized to the viewport's width and its long texts wrap, so scrolling is needed
    // in height only.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body = new QWidget(m_scroll);
    m_body->setAutoFillBackground(false);
    outer->addWidget(m_scroll);

    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *icon = new QLabel(this);
    QIcon appIcon = QApplication::windowIcon();
    // An application without a window icon gets the tinted building symbol instead.
    if (appIcon.isNull())
        appIcon =
            TintedIcon::icon(u"building.columns"_s, ViewPalette::color(ThemeColors::current().accent), 52);
    icon->setPixmap(appIcon.pixmap(52, 52));
    icon->setFixedSize(52, 52);
    // An icon may deliver a pixmap smaller than the size asked for; scaling fills the 52 by 52
    // label all the same.
    icon->setScaledContents(true);
    header->addWidget(icon, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(u"sheetTitle"_s);
    QFont titleFont = TextStyles::font(TextStyles::Style::title3, font());
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    titles->addWidget(m_title);
    titles->addWidget(mutedLabel(L(u"acc.hint"_s), TextStyles::Style::callout, this));
    header->addLayout(titles, 1);
    column->addLayout(header);

    m_account = buildAccount();
    m_trust = buildTrust();
    m_form = buildForm();
    column->addWidget(m_account);
    column->addWidget(m_trust);
    column->addWidget(m_form);

    const ThemeColors &colors = ThemeColors::current();
    m_banner = new Banner(u"checkmark.circle.fill"_s, ViewPalette::color(colors.success()), QString(), this);
    m_banner->setObjectName(u"sheetBanner"_s);
    m_banner->hide();
    column->addWidget(m_banner);
    // Takes up spare height, so the sections stay together at the top of a tall window.
    column->addStretch(1);
    // QScrollArea wants the widget's layout in place before it is handed over, so this comes after
    // the column is filled.
    m_scroll->setWidget(m_body);
    setFixedWidth(width);
}

// Asks the body's layout and not the scroll area, whose own hint does not follow the full height
// of its content. Wrapped labels make the height depend on the width, so it is worked out for the
// sheet's fixed 560; hidden sections do not count.
QSize ServerSheet::sizeHint() const
{
    const QLayout *l = m_body->layout();
    const int h = l->hasHeightForWidth() ? l->totalHeightForWidth(width) : l->totalSizeHint().height();
    return QSize(width, h);
}

// A body of 640 gives a minimum of 200, one of 150 gives 150.
QSize ServerSheet::minimumSizeHint() const
{
    // Room for the header and a field; the rest scrolls.
    return QSize(width, qMin(sizeHint().height(), 200));
}

// Grows the window by the height the body lacks, and never shrinks it. With a window 400 tall, a
// viewport of 380 and a body that needs 500, 120 are lacking and the window becomes 520, provided
// that the screen has room for it. Run it queued after a change, as refresh() and showEvent() do.
void ServerSheet::fitWindow()
{
    // A sheet that is its own window, or whose window is not on a screen yet, is left as it is.
    QWidget *w = window();
    if (w == this || !w->isVisible() || !w->screen())
        return;
    // refresh() has just shown or hidden widgets, and layouts normally take that in later.
    // Bringing the window's and then the body's layout up to date first keeps the measuring below
    // from using old sizes.
    updateGeometry();
    if (w->layout())
        w->layout()->activate();
    m_body->layout()->activate();
    // What the sheet lacks at the width it has now (narrower while the scroll bar shows).
    const int lacking =
        m_body->layout()->totalHeightForWidth(m_scroll->viewport()->width()) - m_scroll->viewport()->height();
    const QRect area = w->screen()->availableGeometry();
    // resize() sets the size without title bar and borders, so their height has to come off the
    // screen's. On an area 1000 tall with a frame of 30, the window gets at most 970.
    const int frame = qMax(0, w->frameGeometry().height() - w->height());
    const int wanted = qMin(w->height() + lacking, area.height() - frame);
    // With room to spare `lacking` is negative and the wanted height falls below the present one.
    // Returning here keeps the window's size when a section closes, and also respects a height the
    // user has chosen.
    if (wanted <= w->height())
        return;
    w->resize(w->width(), wanted);
    // Wholly on the screen: a taller window moves up as far as it has to.
    const QRect frameRect = w->frameGeometry();
    // A frame ending at 1049 on an area ending at 999 moves up by 50. The area's top is the limit,
    // so the title bar stays within reach.
    if (frameRect.bottom() > area.bottom())
        w->move(w->x(), qMax(area.top(), w->y() - (frameRect.bottom() - area.bottom())));
}

// Builds the section for a signed-in profile. The name and the host are left empty for refresh(),
// and its buttons give up auto-default so that Return stays with the close button.
QWidget *ServerSheet::buildAccount()
{
    auto *section = new QWidget(this);
    section->setObjectName(u"accountSection"_s);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const ThemeColors &colors = ThemeColors::current();

    auto *who = new QHBoxLayout;
    who->setSpacing(6);
    auto *badge = m_badge = new QLabel(section);
    badge->setPixmap(TintedIcon::pixmap(u"person.crop.circle.badge.checkmark"_s,
                                        ViewPalette::color(ThemeColors::current().success()), 18,
                                        devicePixelRatioF()));
    who->addWidget(badge);
    m_signedIn = new QLabel(section);
    m_signedIn->setObjectName(u"signedInAs"_s);
    // refresh() sets the address in bold with markup, and for that reason has to escape the parts
    // it puts in.
    m_signedIn->setTextFormat(Qt::RichText);
    QPalette success = m_signedIn->palette();
    success.setColor(QPalette::WindowText, ViewPalette::color(colors.success()));
    badge->setPalette(success);
    who->addWidget(m_signedIn, 1);
    column->addLayout(who);

    m_host = mutedLabel(QString(), TextStyles::Style::callout, section);
    m_host->setObjectName(u"accountHost"_s);
    column->addWidget(m_host);
    column->addWidget(mutedLabel(L(u"acc.multi"_s), TextStyles::Style::caption, section));

    auto *links = new QHBoxLayout;
    m_web = new QPushButton(
        TintedIcon::icon(u"safari"_s, ViewPalette::color(ThemeColors::current().primaryInk), 16),
        L(u"acc.web"_s), section);
    m_web->setObjectName(u"openWeb"_s);
    m_web->setAutoDefault(false);
    connect(m_web, &QPushButton::clicked, this, [this] {
        // The model may have no web address; the click then opens nothing.
        if (const std::optional<QUrl> url = m_model->webAddress())
            QDesktopServices::openUrl(*url);
    });
    auto *sync = new QPushButton(
        TintedIcon::icon(u"arrow.clockwise"_s, ViewPalette::color(ThemeColors::current().primaryInk), 16),
        L(u"db.syncNow"_s), section);
    sync->setObjectName(u"syncNow"_s);
    sync->setAutoDefault(false);
    // The guarded pointer makes a click harmless if the model is already gone. The call's result
    // is dropped here: what the sheet shows of it comes from the model through refresh().
    connect(sync, &QPushButton::clicked, this, [model = QPointer<ServerSheetModel>(m_model)] {
        if (model)
            (void)model->syncNow();
    });
    links->addWidget(m_web);
    links->addWidget(sync);
    links->addStretch(1);
    column->addLayout(links);

    auto *actions = new QHBoxLayout;
    auto *logout = new QPushButton(L(u"acc.logout"_s), section);
    logout->setObjectName(u"signOut"_s);
    logout->setAutoDefault(false);
    logout->setToolTip(L(u"acc.logoutHint"_s));
    QPalette destructive = logout->palette();
    destructive.setColor(QPalette::ButtonText, ViewPalette::color(colors.warning));
    logout->setPalette(destructive);
    // Signing out does not close the sheet. Once the model no longer reports a login, refresh()
    // puts the form in this section's place.
    connect(logout, &QPushButton::clicked, this, [model = QPointer<ServerSheetModel>(m_model)] {
        if (model)
            (void)model->signOut();
    });
    actions->addWidget(logout);
    actions->addStretch(1);
    m_accountBusy = smallProgress(section);
    actions->addWidget(m_accountBusy);
    m_close = new QPushButton(L(u"close"_s), section);
    m_close->setObjectName(u"closeSheet"_s);
    connect(m_close, &QPushButton::clicked, this, &ServerSheet::leave);
    actions->addWidget(m_close);
    column->addLayout(actions);
    return section;
}

// Builds the fields of signing in, registering and resetting together, once. refresh() shows those
// the current mode needs, so changing the mode creates and destroys no widgets.
QWidget *ServerSheet::buildForm()
{
    auto *section = new QWidget(this);
    section->setObjectName(u"formSection"_s);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Sign in or register, as two segments.
    m_modes = new QWidget(section);
    m_modes->setObjectName(u"modePicker"_s);
    auto *modes = new QHBoxLayout(m_modes);
    modes->setContentsMargins(0, 0, 0, 0);
    modes->setSpacing(0);
    m_login = new QPushButton(L(u"acc.login"_s), m_modes);
    m_register = new QPushButton(L(u"acc.register"_s), m_modes);
    // The group is exclusive, as button groups are by default: checking one segment unchecks the
    // other.
    auto *group = new QButtonGroup(m_modes);
    for (QPushButton *b : {m_login, m_register}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        group->addButton(b);
        modes->addWidget(b, 1);
    }
    m_login->setObjectName(u"modeLogin"_s);
    m_register->setObjectName(u"modeRegister"_s);
    // Connected to clicked and not to toggled, so that refresh() can check a segment without
    // setting the mode again.
    connect(m_login, &QPushButton::clicked, this,
            [this] { m_model->setMode(ServerSheetModel::Mode::login); });
    connect(m_register, &QPushButton::clicked, this,
            [this] { m_model->setMode(ServerSheetModel::Mode::registration); });
    column->addWidget(m_modes);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    // Captions of the grid stay on one line; a wrapping label could be squeezed to a narrow column
    // by the fields beside it.
    const auto label = [section](const QString &text) {
        QLabel *l = mutedLabel(text, TextStyles::Style::body, section);
        l->setWordWrap(false);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    m_email = new QLineEdit(section);
    m_email->setObjectName(u"emailField"_s);
    m_email->setPlaceholderText(u"name@example.com"_s);
    m_password = new QLineEdit(section);
    m_password->setObjectName(u"passwordField"_s);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(L(u"acc.pwHint"_s));
    m_password2 = new QLineEdit(section);
    m_password2->setObjectName(u"password2Field"_s);
    m_password2->setEchoMode(QLineEdit::Password);
    m_code = new QLineEdit(section);
    m_code->setObjectName(u"codeField"_s);
    m_code->setPlaceholderText(u"123456"_s);
    m_passwordLabel = label(QString());
    m_password2Label = label(L(u"acc.password2"_s));
    m_codeLabel = label(L(u"acc.code"_s));
    grid->addWidget(label(L(u"acc.email"_s)), 0, 0);
    grid->addWidget(m_email, 0, 1);
    grid->addWidget(m_passwordLabel, 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(m_password2Label, 2, 0);
    grid->addWidget(m_password2, 2, 1);
    grid->addWidget(m_codeLabel, 3, 0);
    grid->addWidget(m_code, 3, 1);
    // The fields take the spare width and the captions keep their own.
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    // textEdited reports the user's edits alone, so text that refresh() puts into a field is not
    // sent back to the model.
    connect(m_email, &QLineEdit::textEdited, m_model, &ServerSheetModel::typeEmail);
    connect(m_password, &QLineEdit::textEdited, m_model, &ServerSheetModel::setPassword);
    connect(m_password2, &QLineEdit::textEdited, m_model, &ServerSheetModel::setPassword2);
    connect(m_code, &QLineEdit::textEdited, m_model, &ServerSheetModel::setCode);

    m_remember = new QCheckBox(L(u"acc.remember"_s), section);
    m_remember->setObjectName(u"rememberBox"_s);
    // toggled also fires when refresh() ticks the box, but then it carries the value the model
    // already has, and setting an unchanged value emits nothing. The server disclosure and the
    // comparison box work the same way.
    connect(m_remember, &QCheckBox::toggled, m_model, &ServerSheetModel::setRemember);
    column->addWidget(m_remember);

    // The server section, closed until asked for.
    m_disclosure = new QToolButton(section);
    m_disclosure->setObjectName(u"serverDisclosure"_s);
    m_disclosure->setText(L(u"acc.server"_s));
    m_disclosure->setFont(TextStyles::font(TextStyles::Style::callout, font()));
    m_disclosure->setCheckable(true);
    m_disclosure->setAutoRaise(true);
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_disclosure, &QToolButton::toggled, m_model, &ServerSheetModel::setShowAdvanced);
    column->addWidget(m_disclosure);
    m_server = new QWidget(section);
    m_server->setObjectName(u"serverSection"_s);
    auto *server = new QVBoxLayout(m_server);
    server->setContentsMargins(0, 6, 0, 0);
    server->setSpacing(6);
    m_url = new QLineEdit(m_server);
    m_url->setObjectName(u"urlField"_s);
    m_url->setPlaceholderText(L(u"srv.cloud"_s));
    connect(m_url, &QLineEdit::textEdited, m_model, &ServerSheetModel::setUrl);
    server->addWidget(m_url);
    server->addWidget(mutedLabel(L(u"srv.own"_s), TextStyles::Style::caption, m_server));
    m_fingerprint = mutedLabel(QString(), TextStyles::Style::caption, m_server);
    m_fingerprint->setObjectName(u"fingerprintLine"_s);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The size is read from the caption font the label still has, before the fixed-width font
    // replaces it.
    mono.setPointSizeF(m_fingerprint->font().pointSizeF());
    m_fingerprint->setFont(mono);
    m_fingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    server->addWidget(m_fingerprint);
    m_forgetPin = linkButton(L(u"acc.fpReset"_s), m_server);
    m_forgetPin->setObjectName(u"forgetPin"_s);
    m_forgetPin->setFont(TextStyles::font(TextStyles::Style::caption, font()));
    connect(m_forgetPin, &QPushButton::clicked, m_model, &ServerSheetModel::forgetCertificate);
    // Aligned left, the link keeps its own width; otherwise the area that reacts to clicks would
    // span the whole row.
    server->addWidget(m_forgetPin, 0, Qt::AlignLeft);
    column->addWidget(m_server);

    auto *buttons = new QHBoxLayout;
    m_resetToggle = linkButton(QString(), section);
    m_resetToggle->setObjectName(u"resetToggle"_s);
    connect(m_resetToggle, &QPushButton::clicked, m_model, &ServerSheetModel::toggleReset);
    buttons->addWidget(m_resetToggle);
    m_formBusy = smallProgress(section);
    buttons->addWidget(m_formBusy);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(L(u"cancel"_s), section);
    cancel->setObjectName(u"cancelSheet"_s);
    cancel->setAutoDefault(false);
    // A shortcut works only while its button is visible, so this one applies to the form and not
    // to the account section.
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel, &QPushButton::clicked, this, &ServerSheet::leave);
    buttons->addWidget(cancel);
    m_primary = new QPushButton(section);
    m_primary->setObjectName(u"primaryButton"_s);
    // Checks again what refresh() has already used to enable the button, since that state is only
    // as fresh as the last refresh. A press that arrives while a request is running is ignored.
    connect(m_primary, &QPushButton::clicked, this, [model = QPointer<ServerSheetModel>(m_model)] {
        if (model && model->canSubmit() && !model->busy())
            (void)model->submit();
    });
    buttons->addWidget(m_primary);
    column->addLayout(buttons);
    return section;
}

// A server the system does not trust, or whose certificate changed: its fingerprints to compare, and the one
// way to trust it.
QWidget *ServerSheet::buildTrust()
{
    // The panel is filled and shown by refresh(), which tells its two cases apart by whether a
    // fingerprint was pinned before.
    auto *section = new QWidget(this);
    section->setObjectName(u"trustPanel"_s);
    auto *trust = new QVBoxLayout(section);
    trust->setContentsMargins(0, 0, 0, 0);
    trust->setSpacing(6);
    m_trustExplain = new QLabel(section);
    m_trustExplain->setObjectName(u"trustExplanation"_s);
    m_trustExplain->setWordWrap(true);
    trust->addWidget(m_trustExplain);
    m_untrustedFingerprint = new QLabel(section);
    m_untrustedFingerprint->setObjectName(u"untrustedFingerprint"_s);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(TextStyles::font(TextStyles::Style::caption, font()).pointSizeF());
    m_untrustedFingerprint->setFont(mono);
    m_untrustedFingerprint->setWordWrap(true);
    m_untrustedFingerprint->setTextFormat(Qt::PlainText);
    // Selectable, so that a fingerprint can be copied and compared elsewhere.
    m_untrustedFingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    trust->addWidget(m_untrustedFingerprint);
    m_compared = new QCheckBox(L(u"acc.fpCompared"_s), section);
    m_compared->setObjectName(u"comparedBox"_s);
    // The tick goes to the model, whose canTrust() then decides whether the button below is
    // enabled; this panel does not link the two itself.
    connect(m_compared, &QCheckBox::toggled, m_model, &ServerSheetModel::setCompared);
    trust->addWidget(m_compared);
    m_trustButton = new QPushButton(L(u"acc.fpTrust"_s), section);
    m_trustButton->setObjectName(u"trustCertificate"_s);
    m_trustButton->setAutoDefault(false);
    connect(m_trustButton, &QPushButton::clicked, this, [model = QPointer<ServerSheetModel>(m_model)] {
        if (model)
            (void)model->confirmFingerprint();
    });
    trust->addWidget(m_trustButton, 0, Qt::AlignLeft);
    return section;
}

// Writes the model's state into the widgets in one pass, whatever has changed, so a new property
// of the model needs its line here to be seen. It may run at any time after build(), and running
// it twice gives the same result.
void ServerSheet::refresh()
{
    using Mode = ServerSheetModel::Mode;
    const ServerSheetModel &m = *m_model;
    m_title->setText(m.title());
    const bool account = m.loggedIn();
    m_account->setVisible(account);
    m_form->setVisible(!account);

    // account
    m_signedIn->setText(L(u"acc.signedIn"_s).toHtmlEscaped() + u" <b>"_s + m.accountEmail().toHtmlEscaped() +
                        u"</b>"_s);
    m_host->setText(m.accountHost());
    m_accountBusy->setVisible(m.busy());

    // form
    m_modes->setVisible(m.showsModePicker());
    // In an exclusive group the checked button ignores setChecked(false). Going from sign-in to
    // registration, this line therefore changes nothing, and the next one, by checking the other
    // segment, unchecks this one.
    m_login->setChecked(m.mode() == Mode::login);
    m_register->setChecked(m.mode() == Mode::registration);
    setTextIfOther(m_email, m.email());
    m_passwordLabel->setText(m.passwordLabel());
    m_passwordLabel->setVisible(m.showsPassword());
    m_password->setVisible(m.showsPassword());
    setTextIfOther(m_password, m.password());
    m_password2Label->setVisible(m.showsPassword2());
    m_password2->setVisible(m.showsPassword2());
    // Fields are kept equal to the model even while hidden, so a value the model has cleared does
    // not reappear when the field is shown again.
    setTextIfOther(m_password2, m.password2());
    m_codeLabel->setVisible(m.showsCode());
    m_code->setVisible(m.showsCode());
    setTextIfOther(m_code, m.code());
    m_remember->setVisible(m.showsRemember());
    m_remember->setChecked(m.remember());
    // Tick, arrow and section all follow the one flag, so they also agree when the model opens the
    // section without a click.
    m_disclosure->setChecked(m.showAdvanced());
    m_disclosure->setArrowType(m.showAdvanced() ? Qt::DownArrow : Qt::RightArrow);
    m_server->setVisible(m.showAdvanced());
    setTextIfOther(m_url, m.url());
    m_fingerprint->setText(m.fingerprintLine());
    // There is something to forget only when a certificate is pinned.
    m_forgetPin->setVisible(!m.prettyPin().isEmpty());

    const std::optional<ServerSheetModel::Untrusted> untrusted = m.untrusted();
    // Three cases follow from here. Without an untrusted certificate the panel is hidden and its
    // text cleared; with one but no earlier pin, a single fingerprint is shown; with an earlier
    // pin, the certificate has changed and the pinned and the presented one appear below each
    // other.
    const bool changed = untrusted && !untrusted->pinned.isEmpty();
    m_trust->setVisible(untrusted.has_value());
    m_trustExplain->setText(L(changed ? u"acc.fpChanged"_s : u"acc.fpCheck"_s));
    if (!untrusted)
        m_untrustedFingerprint->clear();
    else if (changed)
        m_untrustedFingerprint->setText(
            L(u"acc.fpPinned"_s) + u":\n"_s + CloudConfig::pretty(untrusted->pinned) + u"\n"_s +
            L(u"acc.fpPresented"_s) + u":\n"_s + CloudConfig::pretty(untrusted->fingerprint));
    else
        m_untrustedFingerprint->setText(L(u"srv.fp"_s) + u": "_s +
                                        CloudConfig::pretty(untrusted->fingerprint));
    // The box to confirm the comparison belongs to a changed certificate; on a first meeting there
    // is no earlier fingerprint to compare with.
    m_compared->setVisible(changed);
    m_compared->setChecked(m.compared());
    m_trustButton->setEnabled(m.canTrust());
    // Signed in, but nothing goes to the server until its new certificate is trusted.
    m_badge->setVisible(!changed);
    m_signedIn->setVisible(!changed);

    m_resetToggle->setText(m.resetToggleTitle());
    m_formBusy->setVisible(m.busy());
    m_primary->setText(m.primaryTitle());
    // Disabled while busy, so that a second press cannot send the form again.
    m_primary->setEnabled(m.canSubmit() && !m.busy());

    // Return belongs to the section on screen.
    m_primary->setDefault(!account);
    m_close->setDefault(account);

    // The banner mirrors the model's present message: success and failure differ in symbol and
    // colour, and without a message it is hidden, so an old result does not stay on screen.
    if (const auto &message = m.message()) {
        const ThemeColors &colors = ThemeColors::current();
        if (message->success)
            m_banner->set(u"checkmark.circle.fill"_s, ViewPalette::color(colors.success()), message->text);
        else
            m_banner->set(u"exclamationmark.triangle.fill"_s, ViewPalette::color(colors.warning),
                          message->text);
        m_banner->show();
    } else {
        m_banner->hide();
    }
    // What is shown may have grown (a fingerprint to check, the server section): the window follows once the
    // layout has taken it in.
    QMetaObject::invokeMethod(this, &ServerSheet::fitWindow, Qt::QueuedConnection);
}
