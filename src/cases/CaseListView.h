#pragma once

#include "CaseActions.h"
#include "PauseTimer.h"

#include <QListView>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QUuid>
#include <optional>

class CaseListModel;
class CaseRowDelegate;

// The list of the hearings table: date-group headers and case rows painted by CaseRowDelegate. A row opens
// the case card on a double click (or Return), shows the case's menu from its ellipsis button or as its
// context menu, and takes dropped files and links for its case. A drag over a header or the space between
// rows belongs to the page: the list says so, and such a drop goes to no case. Drops are always taken as a
// copy, so the user's original file stays where it was.
//
// Measuring a row shapes its texts, which a long list cannot afford for every row before it shows: the list
// is laid out with the heights of the rows measured and estimates for the others, the rows in sight are
// measured before they are painted, and the rest a chunk at a time while the application is idle. Whenever
// measured heights replace estimates, the row at the top of the view keeps its place on the screen.
class CaseListView : public QListView
{
    Q_OBJECT
public:
    explicit CaseListView(QWidget *parent = nullptr);

    void setActions(const CaseActions &actions) { m_actions = actions; }
    const CaseActions &actions() const { return m_actions; }
    CaseListModel *caseModel() const { return m_model; }
    CaseRowDelegate *rowDelegate() const { return m_delegate; }

    // The case row under the pointer, and the case row a drag is over; null when none.
    QUuid hoveredCase() const { return m_hover; }
    QUuid dropCase() const { return m_drop; }

    // The case whose row is at `pos` (viewport coordinates); none over a header or a gap.
    std::optional<QUuid> caseAt(const QPoint &pos) const;
    // Where a case's row, its plus button and its ellipsis button are, in viewport coordinates.
    QRect rowRect(const QUuid &caseId) const;
    QRect plusRect(const QUuid &caseId) const;
    QRect ellipsisRect(const QUuid &caseId) const;
    // The rows of the cases other than `caseId` that are at least partly in sight, in viewport coordinates.
    QList<QRect> otherRowsInSight(const QUuid &caseId) const;

    // Shows the case's menu at a global position; the menu closes and deletes itself.
    QMenu *showMenu(const QUuid &caseId, const QPoint &globalPos);
    QMenu *shownMenu() const { return m_menu; }

    void doItemsLayout() override;
    // Whether rows are still waiting to be measured in the background.
    bool isMeasuring() const { return m_measureSoon.isActive(); }

Q_SIGNALS:
    // A drag with links or files is over a header or a gap (true), or no longer is (false).
    void pageDropHover(bool on);
    // The plus button of a case row was pressed; `anchor` is the button in global coordinates.
    void postponeRequested(const QUuid &caseId, const QRect &anchor);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setHover(const QUuid &id);
    void setDrop(const QUuid &id, bool overList);
    void repaintCase(const QUuid &id);
    void openCard(const QUuid &id);
    // The first row at least partly in sight, -1 when none.
    int firstRowInSight() const;
    // Measures the rows in sight; lays the list out again when their heights were estimated wrongly.
    void settleSight();
    // The full layout again, the row at the top of the view kept where it is on the screen.
    void relayoutKeepingSight();
    void measureChunk();

    CaseListModel *m_model;
    CaseRowDelegate *m_delegate;
    CaseActions m_actions;
    QUuid m_hover;
    QUuid m_drop;
    bool m_pageHover = false;
    QPointer<QMenu> m_menu;
    PauseTimer m_measureSoon{0};
    // Every row is looked at after the rows were all replaced or the width changed; else only the rows
    // added or changed since.
    int m_scannedWidth = -1; // the width every row was measured at, -1 while some may not be
    int m_measureFrom = -1;  // the next row a scan looks at, -1 when no scan is under way
    int m_scanWidth = -1;    // the width the scan under way measures at
    quint64 m_scannedRevision = 0, m_scanRevision = 0; // the model's revision then
    int m_scannedRows = 0;                             // and its rows
    QList<QPersistentModelIndex> m_fresh;
    bool m_measuredOff = false; // a row measured in the background differs from its place in the layout
    bool m_settling = false;
};
