/*
 * Builds the column once in the constructor and later swaps only the filter rows and the profile
 * control. showSection makes one row per filter and then applies selection and counts to them. A
 * click on a row only emits a signal; the highlight moves when showFilters is called with the new
 * filter. Rows, selection and counts are matched by index, so all of them must follow the order of
 * HFilters::all() or Filters::all().
 */
#include "Sidebar.h"

#include "BackupMenu.h"
#include "CaseIndex.h"
#include "CaseStore.h"
#include "DateAndClock.h"
#include "Icons.h"
#include "L10n.h"
#include "PrefsRow.h"
#include "ProductSite.h"
#include "SideRow.h"
#include "SidebarCounts.h"
#include "TaskStore.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"
#include "Workspace.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// SideRow replaces some of these symbols with a relative when the icon theme lacks them.
QString hearingsSymbol(HFilter f)
{
    switch (f) {
    case HFilter::all:
        return u"list.bullet.rectangle"_s;
    case HFilter::today:
        return u"flag"_s;
    case HFilter::week:
        return u"calendar"_s;
    case HFilter::upcoming:
        return u"clock.arrow.circlepath"_s;
    case HFilter::past:
        return u"checkmark.circle"_s;
    case HFilter::archive:
        return u"archivebox"_s;
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new filter has no symbol.
    return {};
}

QString taskSymbol(Filter f)
{
    switch (f) {
    case Filter::all:
        return u"square.grid.2x2"_s;
    case Filter::today:
        return u"flag"_s;
    case Filter::week:
        return u"calendar"_s;
    case Filter::important:
        return u"star.fill"_s;
    case Filter::noDate:
        return u"tray"_s;
    }
    return {};
}

void openPage(const QString &path)
{
    const QUrl url = ProductSite::page(path);
    // A misconfigured address opens nothing rather than whatever the desktop makes of it.
    const QString scheme = url.scheme().toLower();
    // The host is tested apart from the scheme, since a URL can be valid without one.
    if (url.isValid() && !url.host().isEmpty() && (scheme == u"https" || scheme == u"http"))
        QDesktopServices::openUrl(url);
}

} // namespace

// Members are initialised in the order the class declares them, with buildMoreMenu() last; it uses
// the sidebar only as a parent and for its connections. m_rowsColumn has no parent until
// addLayout() hands it to m_column.
Sidebar::Sidebar(Workspace *workspace, AppSection section, TaskStore &backups, QWidget *parent)
    : QWidget(parent), m_workspace(workspace), m_column(new QVBoxLayout(this)),
      m_profileSlot(new QWidget(this)), m_date(new DateAndClock(this)), m_rowsColumn(new QVBoxLayout()),
      m_prefs(new PrefsRow(this)), m_motto(new QLabel(L(u"quote"_s), this)),
      m_backups(new BackupMenu(backups, this)), m_more(buildMoreMenu())
{
    setObjectName(u"sidebarContent"_s);
    const ThemeColors &t = ThemeColors::current();
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);

    // Where the profile control goes, with its own room below; empty and hidden until one is put in.
    m_profileSlot->setObjectName(u"profileControlSlot"_s);
    auto *slotColumn = new QVBoxLayout(m_profileSlot);
    // A hidden widget takes no room in its layout, so these 14 pixels disappear together with the
    // empty slot.
    slotColumn->setContentsMargins(0, 0, 0, 14);
    m_profileSlot->hide();
    m_column->addWidget(m_profileSlot);

    m_column->addWidget(m_date);
    m_column->addSpacing(20);

    m_rowsColumn->setSpacing(4);
    m_column->addLayout(m_rowsColumn);
    // Takes up the spare height, which keeps the rows at the top and everything added after it at
    // the bottom.
    m_column->addStretch(1);

    m_column->addWidget(m_prefs);
    m_column->addSpacing(12);

    m_motto->setObjectName(u"motto"_s);
    m_motto->setWordWrap(true);
    // Keeps a translation with markup characters from being read as rich text.
    m_motto->setTextFormat(Qt::PlainText);
    m_motto->setFont(TextStyles::font(TextStyles::Style::callout, font()));
    QPalette mottoInk = m_motto->palette();
    mottoInk.setColor(QPalette::WindowText, ViewPalette::color(t.secondaryInk));
    m_motto->setPalette(mottoInk);
    m_column->addWidget(m_motto);

    m_column->addSpacing(10);
    auto *bottom = new QHBoxLayout();
    bottom->setSpacing(8);
    bottom->addWidget(m_backups, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    bottom->addWidget(m_more, 0, Qt::AlignVCenter);
    m_column->addLayout(bottom);

    showSection(section);
    // Both sources stay connected whichever section is shown, since updateCounts picks the one to
    // read. Without a workspace nothing is connected and the rows keep the zeros showSection gave
    // them.
    if (Workspace *ws = m_workspace) {
        // The index counts cases as they change, after it has followed the store.
        CaseIndex &index = CaseIndex::of(ws->store());
        connect(&index, &CaseIndex::changed, this, &Sidebar::updateCounts);
        connect(&index, &CaseIndex::rebuilt, this, &Sidebar::updateCounts);
        connect(&ws->tasks(), &TaskStore::tasksChanged, this, &Sidebar::updateCounts);
    }
}

void Sidebar::setProfileControl(QWidget *control)
{
    // Passing the current control again must do nothing: the steps below would delete it and then
    // add it to the layout.
    if (control == m_profileControl)
        return;
    delete m_profileControl;
    m_profileControl = control;
    // Adding it to the layout makes the slot its parent, and with that the owner.
    if (control)
        m_profileSlot->layout()->addWidget(control);
    m_profileSlot->setVisible(control != nullptr);
}

void Sidebar::showSection(AppSection section)
{
    // Deleting a widget also takes it out of its layout, so m_rowsColumn is empty before the new
    // rows go in.
    qDeleteAll(m_rows);
    m_rows.clear();
    // Set before updateSelection and updateCounts run below: both read it to know which filter
    // list the rows stand for.
    m_rowsSection = section;
    // Every section other than hearings gets the task filters; updateSelection and updateCounts
    // split the same way.
    if (section == AppSection::hearings) {
        for (HFilter f : HFilters::all()) {
            auto *row = new SideRow(hearingsSymbol(f), HFilters::label(f), this);
            row->setObjectName(u"hfilter."_s + HFilters::raw(f));
            // The filter is captured by value, so each row still reports its own after the loop
            // has ended.
            connect(row, &SideRow::clicked, this, [this, f] { Q_EMIT hfilterChosen(f); });
            m_rows.append(row);
        }
    } else {
        for (Filter f : Filters::all()) {
            auto *row = new SideRow(taskSymbol(f), Filters::label(f), this);
            row->setObjectName(u"filter."_s + Filters::raw(f));
            connect(row, &SideRow::clicked, this, [this, f] { Q_EMIT filterChosen(f); });
            m_rows.append(row);
        }
    }
    for (SideRow *row : std::as_const(m_rows))
        m_rowsColumn->addWidget(row);
    updateSelection();
    updateCounts();
}

void Sidebar::showFilters(Filter filter, HFilter hfilter)
{
    // Both are kept although only one belongs to the rows on show, so a later showSection can mark
    // the other section's row.
    m_filter = filter;
    m_hfilter = hfilter;
    updateSelection();
}

void Sidebar::updateSelection()
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const bool selected = m_rowsSection == AppSection::hearings ? HFilters::all().at(i) == m_hfilter
                                                                    : Filters::all().at(i) == m_filter;
        m_rows.at(i)->setSelected(selected);
    }
}

void Sidebar::updateCounts()
{
    Workspace *ws = m_workspace;
    // One zero per row, which stands when neither branch below applies.
    QList<qint64> counts(m_rows.size(), 0);
    // While a big case file is decoded the hearing counts wait for it (zero until then).
    if (ws && m_rowsSection == AppSection::hearings && ws->store().isReady()) {
        CaseIndex &index = CaseIndex::of(ws->store());
        index.checkDay();
        // Without this the real counts would land behind the zeros and every row would show 0.
        counts.clear();
        for (HFilter f : HFilters::all())
            counts.append(index.count(f));
    } else if (ws && m_rowsSection != AppSection::hearings) {
        counts = SidebarCounts::tasks(ws->tasks().tasks());
    }
    // Bounded by both lists, so a difference in length leaves rows as they are instead of reading
    // past an end.
    for (qsizetype i = 0; i < m_rows.size() && i < counts.size(); ++i)
        m_rows.at(i)->setCount(counts.at(i));
}

void Sidebar::refresh()
{
    m_date->refresh();
    updateCounts();
}

QToolButton *Sidebar::buildMoreMenu()
{
    auto *b = new QToolButton(this);
    b->setObjectName(u"moreMenu"_s);
    b->setText(L(u"more"_s));
    b->setAccessibleName(b->text());
    b->setIcon(
        TintedIcon::icon(u"ellipsis.circle"_s, ViewPalette::color(ThemeColors::current().primaryInk), 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button has no action of its own, so pressing it opens the menu directly.
    b->setPopupMode(QToolButton::InstantPopup);
    b->setAutoRaise(true);
    // setMenu() does not take ownership, so the button is made the parent here.
    auto *menu = new QMenu(b);
    QAction *calendar = menu->addAction(L(u"cal.title"_s));
    calendar->setObjectName(u"more.calendar"_s);
    connect(calendar, &QAction::triggered, this, [this] { Q_EMIT extraRequested(ExtraSheet::calendar); });
    QAction *feedback = menu->addAction(L(u"fb.title"_s));
    feedback->setObjectName(u"more.feedback"_s);
    connect(feedback, &QAction::triggered, this, [this] { Q_EMIT extraRequested(ExtraSheet::feedback); });
    menu->addSeparator();
    QAction *privacy = menu->addAction(L(u"legal.privacy"_s));
    privacy->setObjectName(u"more.privacy"_s);
    connect(privacy, &QAction::triggered, this, [] { openPage(u"/privacy"_s); });
    QAction *terms = menu->addAction(L(u"legal.terms"_s));
    terms->setObjectName(u"more.terms"_s);
    connect(terms, &QAction::triggered, this, [] { openPage(u"/terms"_s); });
    // The items' icons are drawn when the menu first opens, not while the window is being built.
    connect(
        menu, &QMenu::aboutToShow, calendar,
        [calendar, feedback] {
            // Read when the menu opens, so the icons take the ink of the theme in use then. The
            // connection ends after this one run.
            const QColor ink = ViewPalette::color(ThemeColors::current().primaryInk);
            calendar->setIcon(TintedIcon::icon(u"calendar.badge.plus"_s, ink, 16));
            feedback->setIcon(TintedIcon::icon(u"lightbulb"_s, ink, 16));
        },
        Qt::SingleShotConnection);
    b->setMenu(menu);
    return b;
}
