#pragma once

#include "AppSection.h"
#include "CourtCase.h"
#include "CourtSheetView.h"
#include "Filter.h"
#include "HFilter.h"
#include "MatrixTask.h"
#include "PauseTimer.h"
#include "WindowContext.h"

#include <QPointer>
#include <QWidget>

class HearingsPage;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class SearchField;
class SectionTab;
class Sidebar;
class TaskStore;
class ToastView;

// The whole content of one main window: the themed background, the sidebar column beside the content panel
// with its two section tabs (live counts), the search field and the shown page, the application-wide toast
// over it all, and the intake controller's sheet. Built anew whenever the window switches profile or the
// language or theme changes, so the filters and the search start over then; the shown section is one setting
// that every window follows.
class MainView : public QWidget
{
    Q_OBJECT
public:
    // `backups` is the local database's task store, which the backups menu works on.
    MainView(const WindowContext &context, TaskStore &backups, QWidget *parent = nullptr);
    ~MainView() override;

    const WindowContext &context() const { return m_context; }

    AppSection section() const { return m_section; }
    // Stores the choice; every main window follows it.
    void setSection(AppSection section);
    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);
    HFilter hfilter() const { return m_hfilter; }
    void setHFilter(HFilter filter);
    QString search() const { return m_search; }
    void setSearch(const QString &text);

    // Open tasks, whatever the filters or search.
    static qint64 matrixCount(const QList<MatrixTask> &tasks);

    SectionTab *tab(AppSection section) const;
    SearchField *searchField() const { return m_searchField; }
    ToastView *toast() const { return m_toast; }
    // The sheet on screen, if any.
    CourtSheetView *sheetView() const { return m_sheet; }
    // The page shown for a section (the matrix is made the first time it is asked for).
    QWidget *page(AppSection section);
    // The sidebar's column, and the sidebar in it.
    QWidget *sidebar() const { return m_sidebar; }
    Sidebar *sidebarContent() const { return m_sidebarContent; }
    // The place of the update banner, above the header; hidden while it holds nothing.
    void setUpdateBar(QWidget *bar);

    // Before the view is replaced: closes its sheet (leaving the controller's sheet as it is), stops
    // following the stores, the controller and the settings, and hides.
    void retire();

Q_SIGNALS:
    void sectionChanged(AppSection section);
    void filterChanged(Filter filter);
    void hfilterChanged(HFilter filter);
    void searchChanged(const QString &text);
    // The content was shown for the first time (a window opened, switched profile or was rebuilt): once its
    // first paint is on its way to the screen, so that what this starts (the update check) waits for it.
    void appeared();
    // A new day began: date-bound counts and texts are stale.
    void dayChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showSection(AppSection section);
    void updateCounts();
    void followSheet();
    void closeSheet();
    void armMidnight();
    void appear();
    QWidget *placeholderPage(const QString &name, const QString &title);
    HearingsPage *buildHearingsPage();
    // Puts the hearings page in place of the loading word once the cases are decoded.

    WindowContext m_context;
    AppSection m_section = AppSection::hearings;
    Filter m_filter = Filter::all;
    HFilter m_hfilter = HFilter::all;
    QString m_search;
    bool m_appeared = false;
    bool m_appearing = false;

    QWidget *m_sidebar = nullptr;
    Sidebar *m_sidebarContent = nullptr;
    QWidget *m_panel = nullptr;
    QWidget *m_updateSlot = nullptr;
    SectionTab *m_hearingsTab = nullptr;
    SectionTab *m_matrixTab = nullptr;
    SearchField *m_searchField = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_hearingsPage = nullptr;
    QWidget *m_matrixPage = nullptr;
    ToastView *m_toast = nullptr;
    QPointer<CourtSheetView> m_sheet;
    // Date-bound counts change at midnight without any store changing.
    PauseTimer m_midnight{0};
};
