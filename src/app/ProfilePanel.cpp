/*
 * Shows the profile panel as a popup column and starts what the user picks in it. build() turns
 * the model's items into widgets, keeps them in m_parts from top to bottom and fits the height to
 * them; a change of the profile list runs clear() and then build() again. Each choice closes the
 * panel through m_close before it acts, and buttons made by action() wait a moment more. After
 * m_close the panel is on its way out, so the handlers take what they need from its members first.
 */
#include "ProfilePanel.h"

#include "CourtController.h"
#include "Icons.h"
#include "L10n.h"
#include "PauseTimer.h"
#include "ProfileHost.h"
#include "ProfileRow.h"
#include "Settings.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Name of the dynamic property in which build() stores an Item's number on a widget, and by which
// actionButton() finds it again.
const char *itemProperty = "profileItem";

QString ellipsis(const QString &text)
{
    return text + u'\u2026';
}

} // namespace

ProfilePanel::ProfilePanel(ProfileHost *host, const WindowContext &context, std::function<void()> close,
                           QWidget *parent)
    : QWidget(parent, Qt::Popup), m_host(host), m_context(context), m_close(std::move(close)),
      m_column(new QVBoxLayout(this))
{
    setObjectName(u"profilePanel"_s);
    // A click outside closes the panel and goes no further: a click on the switcher must not reopen it.
    setAttribute(Qt::WA_NoMouseReplay);
    setFixedWidth(panelWidth);
    m_column->setContentsMargins(10, 10, 10, 10);
    m_column->setSpacing(4);
    build();
    if (m_context.manager)
        connect(m_context.manager, &WorkspaceManager::profilesChanged, this, [this] {
            clear();
            build();
        });
}

void ProfilePanel::clear()
{
    // The exchange empties m_parts first, so rows() and the button lookups no longer return
    // widgets that are about to go.
    for (QWidget *w : std::exchange(m_parts, {})) {
        // Deletion waits for the event loop. Until then the old parts must be out of the layout
        // and hidden, or they would be measured and drawn together with the new ones.
        m_column->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    // The hovered row is gone and its leaving would not be reported any more.
    m_hover.reset();
}

void ProfilePanel::build()
{
    // Without a workspace or a manager the panel stays empty.
    if (!m_context.workspace || !m_context.manager)
        return;
    const ThemeColors &t = ThemeColors::current();
    const bool online = m_context.workspace->profile().has_value();
    const ProfileMenuModel model(*m_context.manager, m_context.workspace->id(), online);
    const QList<SavedProfile> profiles = m_context.manager->profiles();
    // The handlers run later than the build, some after a pause. If the workspace or the
    // controller has gone by then, these QPointers pass null and the host's operation does
    // nothing.
    QPointer<Workspace> ws = m_context.workspace;
    QPointer<CourtController> court = m_context.court;
    ProfileHost *host = m_host;

    for (ProfileMenuModel::Item item : model.panelItems()) {
        // Remembered to see whether the item added anything. Only the last widget added gets the
        // property, so of several profile rows just the bottom one carries it.
        const qsizetype before = m_parts.size();
        switch (item) {
        case ProfileMenuModel::Item::header: {
            auto *header = new QLabel(L(u"prof.menu"_s), this);
            header->setObjectName(u"panelHeader"_s);
            QFont f = TextStyles::font(TextStyles::Style::caption, font());
            f.setBold(true);
            header->setFont(f);
            QPalette ink = header->palette();
            ink.setColor(QPalette::WindowText, ViewPalette::color(t.secondaryInk));
            header->setPalette(ink);
            header->setContentsMargins(8, 0, 8, 2);
            m_parts.append(header);
            break;
        }
        case ProfileMenuModel::Item::profiles:
            for (const ProfileMenuModel::Entry &entry : model.entries()) {
                auto *row = new ProfileRow(entry, profiles, this);
                connect(row, &ProfileRow::picked, this, &ProfilePanel::pick);
                connect(row, &ProfileRow::newWindowAsked, this, [this](const QString &id) {
                    // Read before m_close(), after which the panel's members are not to be relied
                    // on.
                    ProfileHost *h = m_host;
                    m_close();
                    h->openWindow(id);
                });
                connect(row, &ProfileRow::entered, this, [this](const QString &id) { setHover(id); });
                connect(row, &ProfileRow::left, this, [this](const QString &id) {
                    // Entering the next row first is not undone.
                    if (m_hover == id)
                        setHover(std::nullopt);
                });
                m_parts.append(row);
            }
            break;
        case ProfileMenuModel::Item::divider:
            m_parts.append(divider());
            break;
        case ProfileMenuModel::Item::addAccount:
            m_parts.append(action(ellipsis(L(u"prof.add"_s)), u"person.badge.plus"_s, false,
                                  [host, court] { host->addAccount(court); }));
            break;
        case ProfileMenuModel::Item::account:
            m_parts.append(action(ellipsis(L(u"acc.manage"_s)), u"person.crop.circle"_s, false,
                                  [host, court] { host->manageAccount(court); }));
            break;
        case ProfileMenuModel::Item::syncNow:
            m_parts.append(
                action(L(u"db.syncNow"_s), u"arrow.clockwise"_s, false, [host, ws] { host->syncNow(ws); }));
            break;
        case ProfileMenuModel::Item::copyAll: {
            auto *button = new QToolButton(this);
            button->setObjectName(u"copyAll"_s);
            button->setText(L(u"prof.copyAll"_s));
            button->setIcon(
                TintedIcon::icon(u"doc.on.doc"_s, ViewPalette::color(ThemeColors::current().primaryInk), 16));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setAutoRaise(true);
            // The button has no action of its own: a press opens the menu at once.
            button->setPopupMode(QToolButton::InstantPopup);
            button->setContentsMargins(8, 5, 8, 5);
            // A child of the button, so clear() gets rid of the menu and its actions together with
            // it.
            auto *menu = new QMenu(button);
            for (const ProfileMenuModel::Entry &target : model.copyTargets()) {
                QAction *a = menu->addAction(target.longTitle());
                a->setData(target.id);
                const QString to = target.id;
                connect(a, &QAction::triggered, this, [this, host, ws, to] {
                    m_close();
                    host->copyAll(ws, to);
                });
            }
            button->setMenu(menu);
            m_parts.append(button);
            break;
        }
        case ProfileMenuModel::Item::remove: {
            // Copied out of m_context so that the delayed call does not reach back into a panel
            // that may be gone.
            const WindowContext::SwitchProfile switchTo = m_context.switchProfile;
            m_parts.append(action(ellipsis(L(u"prof.remove"_s)), u"trash"_s, true,
                                  [host, ws, court, switchTo] { host->confirmRemove(ws, court, switchTo); }));
            break;
        }
        // These belong to the menu bar; panelItems() does not yield them.
        case ProfileMenuModel::Item::switchTo:
        case ProfileMenuModel::Item::newWindow:
        case ProfileMenuModel::Item::noWindow:
            break;
        }
        if (m_parts.size() > before)
            m_parts.last()->setProperty(itemProperty, int(item));
    }
    // With only the local database this adds four parts: the header, one row, a divider and the
    // button for adding an account.
    for (QWidget *w : m_parts)
        m_column->addWidget(w);
    // No scrolling: the panel is as tall as its rows and buttons.
    m_column->activate();
    // Set anew on each build, so an open panel grows or shrinks with the profile list.
    setFixedHeight(m_column->sizeHint().height());
}

QWidget *ProfilePanel::divider()
{
    // The holder carries the space around the line: 4 above, 1 for the line and 4 below make it 9
    // pixels tall, besides the column's own spacing.
    auto *holder = new QWidget(this);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 4, 0, 4);
    auto *line = new QFrame(holder);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    // HexArgb keeps the colour's alpha, which the default form of name() drops.
    line->setStyleSheet(u"background: %1; border: none;"_s.arg(
        ViewPalette::color(ThemeColors::current().line).name(QColor::HexArgb)));
    column->addWidget(line);
    return holder;
}

QAbstractButton *ProfilePanel::action(const QString &title, const QString &symbol, bool destructive,
                                      std::function<void()> run)
{
    const ThemeColors &t = ThemeColors::current();
    // Destructive actions borrow the tint of the doNow quadrant, for both the text and the icon.
    const QColor ink = ViewPalette::color(destructive ? t.tint(Quadrant::doNow) : t.primaryInk);
    auto *button = new QPushButton(title, this);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Drawn at the panel's own pixel ratio, so the icon stays sharp on a scaled screen.
    button->setIcon(QIcon(TintedIcon::pixmap(symbol, ink, 16, devicePixelRatioF())));
    // The hover colour has an alpha of 0.06 and needs the HexArgb form; written without its alpha
    // it would be a solid block in the ink colour.
    button->setStyleSheet(u"QPushButton { text-align: left; padding: 5px 8px; border: none; color: %1; }"
                          "QPushButton:hover { background: %2; border-radius: 6px; }"_s.arg(
                              ink.name(), ViewPalette::color(t.primaryInk, 0.06).name(QColor::HexArgb)));
    connect(button, &QPushButton::clicked, this, [this, run = std::move(run)] {
        // The host is fetched while the panel is still whole; the timer is given the host, not the
        // panel.
        ProfileHost *host = m_host;
        m_close();
        // The panel is on its way out; the window's host outlives it.
        PauseTimer::once(ProfileHost::actionDelayMs, host, run);
    });
    return button;
}

void ProfilePanel::pick(const QString &id)
{
    // Both values are taken before closing. Picking the profile already shown only closes the
    // panel and, unlike ProfileHost::setProfile(), leaves "lastProfile" as it is.
    const bool current = m_context.workspace && m_context.workspace->id() == id;
    const WindowContext::SwitchProfile switchTo = m_context.switchProfile;
    m_close();
    if (current)
        return;
    // Recorded before the switch, in the same order as the menu's route through the host.
    Settings::app().setValue(u"lastProfile"_s, id);
    switchTo(id);
}

void ProfilePanel::setHover(const std::optional<QString> &id)
{
    m_hover = id;
    // Every row is told, so the one lit before goes dark in the same pass. With nullopt the test
    // is false for each row and none stays lit.
    for (ProfileRow *row : rows())
        row->setHovered(id && row->entry().id == *id);
}

QList<ProfileRow *> ProfilePanel::rows() const
{
    // m_parts keeps the order of the model's entries, so the row at place i belongs to entry i.
    QList<ProfileRow *> out;
    for (QWidget *w : m_parts)
        if (auto *row = qobject_cast<ProfileRow *>(w))
            out.append(row);
    return out;
}

QAbstractButton *ProfilePanel::actionButton(ProfileMenuModel::Item item) const
{
    for (QWidget *w : m_parts)
        if (w->property(itemProperty).toInt() == int(item))
            if (auto *b = qobject_cast<QPushButton *>(w))
                return b;
    return nullptr;
}

QToolButton *ProfilePanel::copyButton() const
{
    for (QWidget *w : m_parts)
        if (auto *b = qobject_cast<QToolButton *>(w); b && b->objectName() == u"copyAll")
            return b;
    return nullptr;
}

void ProfilePanel::paintEvent(QPaintEvent *)
{
    // The theme's colours are read at each paint, while those of the rows and buttons' styles are
    // set when they are built.
    const ThemeColors &t = ThemeColors::current();
    QPainter p(this);
    p.fillRect(rect(), ViewPalette::color(t.glass));
    p.setPen(ViewPalette::color(t.line));
    // A one-pixel line is centred on its path. Half a pixel inwards puts it wholly inside the
    // widget: at a width of 330 it runs from 0.5 to 329.5.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void ProfilePanel::hideEvent(QHideEvent *event)
{
    // A click outside hides the popup without going through m_close, so the signal is sent from
    // here, where both ways of closing arrive.
    QWidget::hideEvent(event);
    Q_EMIT hidden();
}
