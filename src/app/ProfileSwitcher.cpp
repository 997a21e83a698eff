/*
 * Shows the window's profile as a button and opens, places and closes the profile panel. Clicks,
 * the demo timer, the panel's close callback and its hidden signal all end in setPanelShown, the
 * one place that changes m_shown and creates or drops the panel. The name and avatar are set up
 * once in the constructor, while the status line keeps itself current.
 */
#include "ProfileSwitcher.h"

#include "L10n.h"
#include "ProfileAvatar.h"
#include "ProfileHost.h"
#include "ProfilePanel.h"
#include "ProfileStatusLine.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QShowEvent>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

ProfileSwitcher::ProfileSwitcher(ProfileHost *host, const WindowContext &context,
                                 const QStringList &arguments, QWidget *parent)
    : QAbstractButton(parent), m_host(host), m_context(context),
      m_demoWanted(arguments.contains(u"--demo-profiles"_s))
{
    setObjectName(u"profileSwitcher"_s);
    setToolTip(L(u"prof.menuHint"_s));
    setCursor(Qt::PointingHandCursor);
    // Reached by the keyboard, not focused by a click: the focus ring then means the keyboard is there.
    setFocusPolicy(Qt::TabFocus);
    // As tall as the status needs: it may take a second line.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const ThemeColors &t = ThemeColors::current();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    // Either part of the context may be null: without a manager the list is empty, and without a
    // workspace there is no avatar and the status line stays blank.
    const QList<SavedProfile> profiles =
        m_context.manager ? m_context.manager->profiles() : QList<SavedProfile>();
    if (m_context.workspace)
        row->addWidget(new ProfileAvatar(m_context.workspace->id(), profiles, 30, this));

    auto *column = new QVBoxLayout();
    column->setSpacing(1);
    auto *nameLabel = new QLabel(this);
    nameLabel->setObjectName(u"profileName"_s);
    QFont nameFont = TextStyles::font(TextStyles::Style::caption, font());
    nameFont.setWeight(QFont::DemiBold);
    nameLabel->setFont(nameFont);
    QPalette ink = nameLabel->palette();
    ink.setColor(QPalette::WindowText, ViewPalette::color(t.primaryInk));
    nameLabel->setPalette(ink);
    // Long addresses lose their middle, so both the name and the server stay recognisable. Two profiles of
    // one e-mail on servers that look alike are told apart by the server.
    QString shownName = name();
    if (m_context.workspace && m_context.workspace->profile() &&
        m_context.workspace->profile()->hasTwinIn(profiles))
        shownName += u" · "_s + m_context.workspace->profile()->hostAmong(profiles);
    // Shortened only after the server has been appended, so the 170 pixels cover both together.
    nameLabel->setText(QFontMetrics(nameFont).elidedText(shownName, Qt::ElideMiddle, 170));
    nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(nameLabel);
    m_status = new ProfileStatusLine(m_context.workspace, this);
    column->addWidget(m_status);

    row->addLayout(column, 1);

    auto *chevron = new QLabel(this);
    chevron->setObjectName(u"profileChevron"_s);
    chevron->setPixmap(TintedIcon::pixmap(u"chevron.up.chevron.down"_s, ViewPalette::color(t.secondaryInk),
                                          12, devicePixelRatioF()));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);

    // The button toggles, whereas the demo timer below only opens: if the panel is already up when
    // it fires, setPanelShown returns at once.
    connect(this, &QAbstractButton::clicked, this, [this] { setPanelShown(!m_shown); });
    connect(&m_demo, &PauseTimer::timeout, this, [this] { setPanelShown(true); });
}

ProfileSwitcher::~ProfileSwitcher() = default;

QString ProfileSwitcher::shownToolTip() const
{
    // The status is drawn inside the button, which takes the pointer: a status cut short, or one with more to
    // say, is told whole in the button's tip.
    if (m_status->shownText() == m_status->info().text && m_status->info().details.isEmpty())
        return toolTip();
    // fullText puts any details on a line below the status; the blank line then sets the
    // switcher's own hint apart from them.
    return m_status->fullText() + u"\n\n"_s + toolTip();
}

// Tool tips are caught before the base class, which would show the plain toolTip(). The text is
// put together at this moment, so it matches the current status and width.
bool ProfileSwitcher::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), shownToolTip(), this);
        return true;
    }
    return QAbstractButton::event(event);
}

// A workspace without a profile is named the same way as no workspace at all: as the local
// database.
QString ProfileSwitcher::name() const
{
    if (m_context.workspace && m_context.workspace->profile())
        return m_context.workspace->profile()->email;
    return L(u"prof.local"_s);
}

ProfilePanel *ProfileSwitcher::panel() const
{
    return m_panel;
}

// Closing can be asked for from inside the panel, through its callback or its hidden signal.
// m_shown is therefore set first, so that a nested call with the same value returns at once, and
// the panel goes by deleteLater instead of being destroyed while its own code may still be
// running.
void ProfileSwitcher::setPanelShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    update();
    if (!shown) {
        if (m_panel) {
            // m_panel is cleared before hiding, so anything that runs during hide() already sees
            // no open panel.
            ProfilePanel *panel = m_panel;
            m_panel = nullptr;
            panel->hide();
            panel->deleteLater();
        }
        return;
    }
    // A fresh panel each time: nothing hovered, the list as it is now.
    m_panel = new ProfilePanel(
        m_host, m_context, [this] { setPanelShown(false); }, this);
    connect(m_panel, &ProfilePanel::hidden, this, [this] { setPanelShown(false); });
    // Placed before it is shown, so the panel does not appear in one spot and then jump.
    placePanel();
    m_panel->show();
}

// Needs m_panel to be set. The panel starts 6 pixels from the switcher and is then pushed back
// onto the screen: with an available area from 0 to 1919 and a panel 300 wide, a wanted x of 1700
// becomes 1619.
void ProfileSwitcher::placePanel()
{
    m_panel->adjustSize();
    const QSize size = m_panel->sizeHint();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Beside the switcher, on its trailing side.
    QPoint at = rtl ? mapToGlobal(QPoint(-size.width() - 6, 0)) : mapToGlobal(QPoint(width() + 6, 0));
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        // qBound needs its lower limit not above its upper one. qMax ensures this for a panel
        // larger than the screen, which then lines up with the left and top edges.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - size.width())));
        at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - size.height())));
    }
    m_panel->move(at);
}

void ProfileSwitcher::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window
    // returns. Only the first show by the program counts, so the demo timer starts at most once.
    if (m_appeared || event->spontaneous())
        return;
    m_appeared = true;
    if (m_demoWanted)
        m_demo.start();
}

void ProfileSwitcher::paintEvent(QPaintEvent *)
{
    const ThemeColors &t = ThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the focus ring, whose pen is centred on this path, from losing
    // half its thickness at the widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, ViewPalette::color(t.glass, m_shown ? 1.0 : 0.75));
    if (hasFocus()) {
        p.setPen(QPen(ViewPalette::color(t.accent), 1.5));
        p.drawPath(path);
    }
}
