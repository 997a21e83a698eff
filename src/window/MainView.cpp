/*
 * Builds the content of one window and keeps it in step with the settings, the stores and the
 * intake controller. Filters and search live in members here and reach the pages and the sidebar
 * through signals, while the section goes through a stored setting that comes back by
 * SettingsWatch. Pages are seeded from the members before they are connected, so one made late
 * starts with the current values. The sheet follows the controller in followSheet(), and a sheet
 * the user leaves clears the controller's in turn. retire() cuts the view's own connections before
 * it is replaced.
 */
#include "MainView.h"

#include "CaseIndex.h"
#include "CaseStore.h"
#include "Clock.h"
#include "CourtController.h"
#include "CourtSheetView.h"
#include "ExtraSheetView.h"
#include "HearingsPage.h"
#include "L10n.h"
#include "MatrixPage.h"
#include "ProfileActions.h"
#include "SearchField.h"
#include "SectionTab.h"
#include "SettingsWatch.h"
#include "Sidebar.h"
#include "StoreNotices.h"
#include "TabGroup.h"
#include "TaskStore.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "ToastView.h"
#include "Toasts.h"
#include "ViewPalette.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

void fillRounded(QPainter &p, const QRectF &r, qreal radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, color);
}

} // namespace

MainView::MainView(const WindowContext &context, TaskStore &backups, QWidget *parent)
    : QWidget(parent), m_context(context), m_section(AppSections::stored())
{
    setObjectName(u"mainView"_s);
    const ThemeColors &t = ThemeColors::current();
    // Set on the view itself, so that child widgets without colours of their own inherit the
    // theme's ink.
    QPalette ink = palette();
    ink.setColor(QPalette::WindowText, ViewPalette::color(t.primaryInk));
    ink.setColor(QPalette::Text, ViewPalette::color(t.primaryInk));
    setPalette(ink);

    // The title bar stays the desktop's own, so the row starts as close to it as to the other edges.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(18);

    m_sidebar = new QWidget(this);
    m_sidebar->setObjectName(u"sidebar"_s);
    m_sidebar->setFixedWidth(280);
    auto *sideColumn = new QVBoxLayout(m_sidebar);
    sideColumn->setContentsMargins(22, 22, 22, 22);
    sideColumn->setSpacing(4);
    row->addWidget(m_sidebar);

    m_panel = new QWidget(this);
    m_panel->setObjectName(u"contentPanel"_s);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    row->addWidget(m_panel, 1);

    m_updateSlot = new QWidget(m_panel);
    m_updateSlot->setObjectName(u"updateBarSlot"_s);
    auto *slotColumn = new QVBoxLayout(m_updateSlot);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    // A hidden widget takes neither room nor spacing in the column, so the header moves up until
    // setUpdateBar() fills the slot.
    m_updateSlot->hide();
    column->addWidget(m_updateSlot);

    auto *header = new QHBoxLayout();
    header->setSpacing(12);
    auto *tabs = new TabGroup(m_panel);
    m_hearingsTab = new SectionTab(AppSection::hearings, u"building.columns"_s, L(u"sec.hearings"_s), tabs);
    m_matrixTab = new SectionTab(AppSection::matrix, u"square.grid.2x2"_s, L(u"sec.matrix"_s), tabs);
    tabs->add(m_hearingsTab);
    tabs->add(m_matrixTab);
    header->addWidget(tabs, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_searchField = new SearchField(m_panel);
    header->addWidget(m_searchField, 0, Qt::AlignVCenter);
    // The platform's find key goes to the search field, which both sections share; this window's only.
    auto *find = new QShortcut(QKeySequence::Find, this, this, [this] {
        m_searchField->edit()->setFocus(Qt::ShortcutFocusReason);
        m_searchField->edit()->selectAll();
    });
    // Sheets are top-level dialogs, which this context leaves out, so the find key pressed in one
    // does not move the focus here.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    column->addLayout(header);
    column->addWidget(new StoreNotices(m_panel));

    m_pages = new QStackedWidget(m_panel);
    if (m_context.workspace) {
        // A big case file may still be being decoded: the page says so quietly until its cases land.
        // The matrix is made when it is first asked for: a launch on the hearings reads none of it.
        m_hearingsPage = buildHearingsPage();
    } else {
        // Without a workspace both placeholders are made at once, because page() builds a matrix
        // page only when there is a workspace.
        m_hearingsPage = placeholderPage(u"hearingsPage"_s, L(u"sec.hearings"_s));
        m_matrixPage = placeholderPage(u"matrixPage"_s, L(u"sec.matrix"_s));
        m_pages->addWidget(m_matrixPage);
    }
    m_pages->insertWidget(0, m_hearingsPage);
    column->addWidget(m_pages, 1);

    for (SectionTab *tab : {m_hearingsTab, m_matrixTab})
        connect(tab, &SectionTab::clicked, this, [this, tab] { setSection(tab->section()); });
    // The one place where m_search changes, for typed text and for setSearch() alike. The
    // comparison stops a repeated text from starting the search again.
    connect(m_searchField, &SearchField::textChanged, this, [this](const QString &text) {
        if (text == m_search)
            return;
        m_search = text;
        Q_EMIT searchChanged(text);
    });
    // Calls showSection() and not setSection(): the value has just been read from the settings and
    // must not be written back.
    connect(&SettingsWatch::shared(), &SettingsWatch::appChanged, this, [this](const QString &key) {
        if (key == AppSections::key())
            showSection(AppSections::stored());
    });

    if (m_context.workspace) {
        CaseIndex &index = CaseIndex::of(m_context.workspace->store());
        connect(&index, &CaseIndex::changed, this, &MainView::updateCounts);
        connect(&index, &CaseIndex::rebuilt, this, &MainView::updateCounts);
        connect(&m_context.workspace->tasks(), &TaskStore::tasksChanged, this, &MainView::updateCounts);
    }
    if (m_context.court)
        connect(m_context.court, &CourtController::sheetChanged, this, &MainView::followSheet);

    // updateCounts() goes first, as it calls checkDay() on the index before the pages are
    // refreshed. The casts skip placeholders and a matrix page that has not been made yet. The
    // timer is armed again at the end for the next day.
    connect(&m_midnight, &PauseTimer::timeout, this, [this] {
        updateCounts();
        if (auto *hearings = qobject_cast<HearingsPage *>(m_hearingsPage))
            hearings->refresh();
        if (auto *matrix = qobject_cast<MatrixPage *>(m_matrixPage))
            matrix->refresh();
        Q_EMIT dayChanged();
        armMidnight();
    });
    armMidnight();

    m_sidebarContent = new Sidebar(m_context.workspace, m_section, backups, m_sidebar);
    sideColumn->addWidget(m_sidebarContent, 1);
    m_sidebarContent->showFilters(m_filter, m_hfilter);
    connect(this, &MainView::sectionChanged, m_sidebarContent, &Sidebar::showSection);
    // showFilters() takes both filters, so either signal passes the two members and not the
    // signal's own argument.
    connect(this, &MainView::filterChanged, m_sidebarContent,
            [this] { m_sidebarContent->showFilters(m_filter, m_hfilter); });
    connect(this, &MainView::hfilterChanged, m_sidebarContent,
            [this] { m_sidebarContent->showFilters(m_filter, m_hfilter); });
    connect(this, &MainView::dayChanged, m_sidebarContent, &Sidebar::refresh);
    // A choice in the sidebar comes back to it through filterChanged and showFilters(). The
    // equality test in setFilter() and setHFilter() ends the circle should the same value be
    // reported again.
    connect(m_sidebarContent, &Sidebar::filterChosen, this, &MainView::setFilter);
    connect(m_sidebarContent, &Sidebar::hfilterChosen, this, &MainView::setHFilter);
    connect(m_sidebarContent, &Sidebar::extraRequested, this, [this](ExtraSheet kind) {
        if (m_context.workspace)
            ExtraSheetView::present(kind, this, *m_context.workspace);
    });

    // A child of the view made after the sidebar and the panel, so it is stacked above them.
    m_toast = new ToastView(Toasts::shared(), this);
    m_toast->keepClearOf(tabs);
    m_toast->keepClearOf(m_searchField);

    // m_section already has this value, so no sectionChanged is emitted; the sidebar was given the
    // section when it was made. The call marks the tab, shows the page and sets the search
    // placeholder.
    showSection(m_section);
    updateCounts();
    // A sheet already up (the content rebuilt in another language) is shown again at once.
    followSheet();
}

MainView::~MainView()
{
    // Done while the members still exist. Left to the QWidget destructor, the child sheet would
    // outlive m_sheet and m_context, which its finished handler uses. After retire() there is
    // nothing left to close.
    closeSheet();
}

// Needs a workspace, whose store it dereferences. The current filter and search are handed over
// first, and later changes arrive by signal.
HearingsPage *MainView::buildHearingsPage()
{
    auto *hearings = new HearingsPage(&m_context.workspace->store(), m_context.court, m_pages);
    hearings->setObjectName(u"hearingsPage"_s);
    hearings->setFilter(m_hfilter);
    hearings->setSearch(m_search);
    connect(this, &MainView::hfilterChanged, hearings, &HearingsPage::setFilter);
    connect(this, &MainView::searchChanged, hearings, &HearingsPage::setSearchSoon);
    if (m_context.manager) {
        // The callback holds the manager and the workspace's id, not the workspace itself, which
        // is asked for when a copy is requested. The manager must outlive the page.
        WorkspaceManager *manager = m_context.manager;
        const QString id = m_context.workspace->id();
        hearings->setProfiles(manager, [manager, id](const QList<CourtCase> &cases, const QString &to) {
            ProfileActions::shared().confirmCopy(cases, manager->openWorkspace(id), to);
        });
    }
    return hearings;
}

QWidget *MainView::placeholderPage(const QString &name, const QString &title)
{
    // The pages of both sections come in their own steps; until then each section shows its title.
    auto *label = new QLabel(title, m_panel);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(TextStyles::font(TextStyles::Style::title2, font()));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ViewPalette::color(ThemeColors::current().secondaryInk));
    label->setPalette(p);
    return label;
}

void MainView::setSection(AppSection section)
{
    // An unchanged choice is not written again. The new one is stored before check() below, so
    // that the check finds it.
    if (AppSections::stored() != section)
        AppSections::store(section);
    showSection(section);
    // Every other window follows at once, not only when the file watch fires.
    SettingsWatch::shared().check();
}

void MainView::showSection(AppSection section)
{
    // Compared before m_section is overwritten. The signal goes out last, when the tabs and the
    // page already show the new section.
    const bool changed = section != m_section;
    m_section = section;
    m_hearingsTab->setSelected(section == AppSection::hearings);
    m_matrixTab->setSelected(section == AppSection::matrix);
    // For the matrix, page() may build the page at this point, the first time the section is
    // shown.
    m_pages->setCurrentWidget(page(section));
    m_searchField->setPlaceholder(L(section == AppSection::hearings ? u"search.cases"_s : u"search"_s));
    if (changed)
        Q_EMIT sectionChanged(section);
}

void MainView::setFilter(Filter filter)
{
    if (filter == m_filter)
        return;
    // Stored before the signal, because the sidebar's slot reads the member and not the argument.
    m_filter = filter;
    Q_EMIT filterChanged(filter);
}

void MainView::setHFilter(HFilter filter)
{
    if (filter == m_hfilter)
        return;
    // Stored first for the same reason as in setFilter().
    m_hfilter = filter;
    Q_EMIT hfilterChanged(filter);
}

void MainView::setSearch(const QString &text)
{
    m_searchField->setText(text); // reports through the field
}

qint64 MainView::matrixCount(const QList<MatrixTask> &tasks)
{
    // Three tasks of which one is done give 2; an empty list gives 0.
    qint64 n = 0;
    for (const MatrixTask &t : tasks)
        if (!t.done)
            ++n;
    return n;
}

SectionTab *MainView::tab(AppSection section) const
{
    return section == AppSection::hearings ? m_hearingsTab : m_matrixTab;
}

QWidget *MainView::page(AppSection section)
{
    if (section == AppSection::hearings)
        return m_hearingsPage;
    // The page is built once. It missed the filter and search signals sent before it existed, so
    // it takes both from the members and is connected afterwards.
    if (!m_matrixPage && m_context.workspace) {
        auto *matrix = new MatrixPage(&m_context.workspace->tasks(), m_pages);
        matrix->setObjectName(u"matrixPage"_s);
        matrix->setFilter(m_filter);
        matrix->setSearch(m_search);
        connect(this, &MainView::filterChanged, matrix, &MatrixPage::setFilter);
        connect(this, &MainView::searchChanged, matrix, &MatrixPage::setSearch);
        m_matrixPage = matrix;
        m_pages->addWidget(matrix);
    }
    return m_matrixPage;
}

// The layout gives the bar a parent in the slot, which then owns it. The previous bar is scheduled
// for deletion, so each call needs a new widget, or null to empty and hide the slot.
void MainView::setUpdateBar(QWidget *bar)
{
    QLayout *slot = m_updateSlot->layout();
    // takeAt() hands the item over to the caller, and deleting the item does not delete its
    // widget, so the two are disposed of separately.
    while (QLayoutItem *item = slot->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (bar)
        slot->addWidget(bar);
    m_updateSlot->setVisible(bar != nullptr);
}

void MainView::updateCounts()
{
    if (!m_context.workspace)
        return;
    CaseIndex &index = CaseIndex::of(m_context.workspace->store());
    // Comes before the count is read. At midnight no store reports a change, and this call is how
    // the index gets to check the date.
    index.checkDay();
    m_hearingsTab->setCount(index.count(HFilter::upcoming));
    m_matrixTab->setCount(matrixCount(m_context.workspace->tasks().tasks()));
}

void MainView::armMidnight()
{
    // At 23:00:00 the wait is 3,600,000 ms plus 1,000. The bounds keep it between one second and
    // 24 hours, which also fits an int. The handler arms the timer anew each time, so a wait cut
    // short by the upper bound is followed by another.
    const qint64 ms = Clock::now().msecsTo(Clock::startOfToday().addDays(1));
    // A second past midnight, so that "today" has moved on when the counts are taken.
    m_midnight.start(static_cast<int>(qBound<qint64>(1000, ms + 1000, 24LL * 3600 * 1000)));
}

void MainView::followSheet()
{
    CourtController *court = m_context.court;
    const std::optional<CourtSheet> wanted = court ? court->sheet() : std::nullopt;
    // The same id means the sheet is already up; keeping it preserves what the user has typed when
    // the controller reports a change again.
    if (m_sheet && wanted && m_sheet->kind().id() == wanted->id())
        return;
    closeSheet();
    if (!wanted)
        return;
    auto *sheet = new CourtSheetView(*wanted, m_context, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    // Copied for the handler below, which runs after `wanted` has gone out of scope.
    const QString id = wanted->id();
    // However the user leaves the sheet, the controller's sheet is cleared, unless it shows another by now.
    connect(sheet, &QDialog::finished, this, [this, sheet, id] {
        // Cleared before setSheet(), whose change signal can lead back into followSheet(); that
        // must not find the finished sheet still recorded. The test spares a newer sheet.
        if (m_sheet == sheet)
            m_sheet = nullptr;
        // The dialog is still emitting its signal here, so it can only be deleted later, from the
        // event loop.
        sheet->deleteLater();
        CourtController *c = m_context.court;
        if (c && c->sheet() && c->sheet()->id() == id)
            c->setSheet(std::nullopt);
    });
    sheet->open();
}

// Forgets the sheet and disconnects it before closing it. Closing emits finished, and the handler
// set in followSheet() would otherwise clear the controller's sheet as if the user had left it.
void MainView::closeSheet()
{
    if (!m_sheet)
        return;
    CourtSheetView *sheet = m_sheet;
    m_sheet = nullptr;
    // Closed on the controller's word (or with this view): the controller's sheet is not touched.
    sheet->disconnect(this);
    sheet->closeQuietly();
}

void MainView::retire()
{
    closeSheet();
    // Only connections that end at this view are cut here and below; those of the pages and the
    // sidebar are their own.
    disconnect(&SettingsWatch::shared(), nullptr, this, nullptr);
    if (m_context.workspace) {
        disconnect(&m_context.workspace->store(), nullptr, this, nullptr);
        disconnect(&CaseIndex::of(m_context.workspace->store()), nullptr, this, nullptr);
        disconnect(&m_context.workspace->tasks(), nullptr, this, nullptr);
    }
    if (m_context.court)
        disconnect(m_context.court, nullptr, this, nullptr);
    // Otherwise the timer would go on refreshing the pages of a retired view and arm itself again.
    m_midnight.stop();
    hide();
}

void MainView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show counts; showing the window again later does not repeat `appeared`.
    if (m_appeared || m_appearing)
        return;
    m_appearing = true;
    if (m_context.manager)
        m_context.manager->scheduleNotifications();
    // Should the view never be painted (a window opened minimised), it appears all the same.
    PauseTimer::once(250, this, [this] { appear(); });
}

void MainView::appear()
{
    // Both the queued call from a paint and the 250 ms fallback arrive here, and several paints
    // may queue one each. The first emits the signal and the rest return.
    if (m_appeared || !m_appearing)
        return;
    m_appeared = true;
    Q_EMIT appeared();
}

void MainView::paintEvent(QPaintEvent *)
{
    // Runs once this paint has been handed to the display.
    if (m_appearing && !m_appeared)
        QMetaObject::invokeMethod(this, &MainView::appear, Qt::QueuedConnection);
    const ThemeColors &t = ThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), ViewPalette::background(QRectF(rect())));

    // The sidebar and the panel are plain widgets, so their rounded backgrounds are painted here,
    // beneath them, from their geometry.
    fillRounded(p, QRectF(m_sidebar->geometry()), 24, ViewPalette::color(t.sidebar, 0.9));

    // The loop below runs for i = 16, 12, 8 and 4, growing the shape by 4, 3, 2 and 1 on each side
    // with radii from 30 down to 27. The layers overlap, so the shade is deepest, about 16 of 255,
    // where all four lie.
    const QRectF panel = QRectF(m_panel->geometry());
    // A soft shadow 4 below the panel, fading out over 16.
    for (int i = 16; i > 0; i -= 4)
        fillRounded(p, panel.adjusted(-i / 4.0, -i / 4.0 + 4, i / 4.0, i / 4.0 + 4), 26 + i / 4.0,
                    QColor(0, 0, 0, 4));
    fillRounded(p, panel, 26, ViewPalette::glass());
}
