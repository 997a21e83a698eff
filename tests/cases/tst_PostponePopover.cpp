// The postponement popover in a real main window: opened from a case row's plus button, it lies in the
// window beside the button, takes its link from the clipboard, and each of its ways in closes it and reaches
// the window's intake controller with the case as the target, down to a hearing marked postponed on disk.
#include "CaseWindowSupport.h"
#include "TestMain.h"

#include "CaseListView.h"
#include "CaseStore.h"
#include "DropBar.h"
#include "L10n.h"
#include "PostponeDropZone.h"
#include "PostponePopover.h"
#include "Toasts.h"

#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

// Drives the popover through real mouse and key events and judges it by what the window's court
// controller shows afterwards. Each test gets a new window from init() and loses it in cleanup();
// m_outside alone lasts for the whole run. The usual path is addCase(), then openFor(), then one
// action in the popover, then gone() and waitForReview(), whose target must be the case the
// popover was opened for.
class tst_PostponePopover : public QObject
{
    Q_OBJECT

    const QTimeZone m_zone{"Europe/Moscow"};
    // A fixed today, handed to the window in init() as well, so that at() and the window count
    // days from the same date.
    const QDate m_today{2026, 3, 12};
    // Shared by all tests and kept apart from the cases' own files; an act written again under the
    // same name replaces the earlier one.
    QTemporaryDir m_outside;
    std::unique_ptr<WorkspaceManager> m_manager;
    // Declared after the manager, so that it is destroyed before it if cleanup() has not already
    // let both go.
    std::unique_ptr<CaseWindow> m_window;

    // Day and time are taken in the window's zone and only then turned into UTC. Moscow is three
    // hours ahead, so at(1, 12:45) is 13 March 2026, 09:45 UTC, and at(7) is 19 March, 07:00 UTC.
    QDateTime at(int dayOffset, QTime t = QTime(10, 0)) const
    {
        return QDateTime(m_today.addDays(dayOffset), t, m_zone).toUTC();
    }

    // A case whose next hearing is tomorrow, after one held last week.
    CourtCase addCase(const QString &number)
    {
        CourtCase c = CourtCase::blank();
        c.number = number;
        // The order matters to manualEntryPostponesTheNextHearing(), which expects last week's
        // hearing at index 0 and tomorrow's at index 1.
        c.hearings = {Hearing::create(at(-7)), Hearing::create(at(1, QTime(12, 45)))};
        // setCases() is given the whole list, so the new case is appended to a copy of the present
        // one; passing the new case alone would leave out those added before.
        QList<CourtCase> all = m_window->store().cases();
        all.append(c);
        m_window->store().setCases(all);
        // Callers ask for row geometry and click straight after this, so the window must have
        // taken in the new row first.
        m_window->settle();
        return c;
    }

    // Opens the popover the way a user does, by a click on the plus button, and returns null when
    // the row has no button to click or no popover came up. The popover can go away once it
    // closes, so tests that look at it after an action keep it in a QPointer.
    PostponePopover *openFor(const QUuid &id)
    {
        CaseListView *list = m_window->page()->list();
        const QRect plus = list->plusRect(id);
        // The centre of an empty rectangle is still a point, and a click there could land on
        // something else; null lets the caller's QVERIFY fail instead.
        if (plus.isEmpty())
            return nullptr;
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the list widget around it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, plus.center());
        return PostponePopover::shown(m_window->view.get());
    }

    // The local QFile closes as the function returns, so the text is on disk before the caller
    // uses the path. The path is returned even if the file could not be opened.
    QString writeAct(const QString &name, const QString &text) const
    {
        QFile f(m_outside.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        return f.fileName();
    }

    // Runs the event loop until the controller shows a sheet of the review kind, since acts are
    // read in the background. Gives nullopt on a timeout, which callers must check before they
    // read the result.
    std::optional<ActReview> waitForReview() const
    {
        CourtController *court = m_window->court.get();
        // The sheet is optional and may be of another kind, so its presence is tested before its
        // kind, and both before actReview() is called.
        const auto shown = [court] {
            return court->sheet() && court->sheet()->kind() == CourtSheet::Kind::review;
        };
        if (!QTest::qWaitFor(shown, TestMain::hangGuardMs))
            return std::nullopt;
        return court->sheet()->actReview();
    }

    // True in both stages of going away: already deleted, when the QPointer has turned null, or
    // closed and hidden but still waiting for deletion. Tests can thus ask right after the click
    // without running the event loop.
    static bool gone(const QPointer<PostponePopover> &p) { return !p || (p->isClosed() && !p->isVisible()); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_outside.isValid()); }

    void init()
    {
        // The popover fills its link from the clipboard, so text left by one test would show up as
        // a link in the next.
        QGuiApplication::clipboard()->clear();
        QVERIFY(openCaseWindow(m_manager, m_window, m_zone, m_today));
    }

    void cleanup() { closeCaseWindow(m_manager, m_window); }

    void opensInTheWindowBesideThePlusButton()
    {
        const CourtCase first = addCase(u"А40-215566/2023"_s);
        const CourtCase second = addCase(u"А40-1/2026"_s);
        QPointer<PostponePopover> p = openFor(first.id);
        QVERIFY(p);
        QVERIFY(p->isVisible());
        QCOMPARE(p->parentWidget(), m_window->view.get()); // inside the window, not a pop-up window
        QVERIFY(!p->isWindow());
        QCOMPARE(p->state().caseId(), first.id);
        QCOMPARE(p->width(), 440);
        QVERIFY(m_window->view->rect().contains(p->geometry()));
        CaseListView *list = m_window->page()->list();
        // The button's corner goes from viewport to global to view coordinates, because popover
        // geometry is relative to the view. The move is a plain shift, so the size is carried over
        // unchanged.
        const QRect plus(
            m_window->view->mapFromGlobal(list->viewport()->mapToGlobal(list->plusRect(first.id).topLeft())),
            list->plusRect(first.id).size());
        // Entirely below or entirely above the button; an overlap of even one pixel row fails.
        QVERIFY(p->geometry().top() > plus.bottom() || p->geometry().bottom() < plus.top());
        QCOMPARE(p->button(u"link.load"_s)->text(), u"Load"_s);
        QCOMPARE(p->button(u"act.file"_s)->text(), u"Choose file\u2026"_s);
        QCOMPARE(p->button(u"act.text"_s)->text(), u"Paste text\u2026"_s);
        QCOMPARE(p->button(u"act.manualHearing"_s)->text(), u"Enter hearing manually"_s);
        QCOMPARE(p->linkField()->placeholderText(), u"Link to the act"_s);

        // The plus button of another row: that case's popover replaces this one.
        QPointer<PostponePopover> other = openFor(second.id);
        QVERIFY(other && other != p);
        QVERIFY(gone(p));
        QCOMPARE(other->state().caseId(), second.id);
        // The replaced popover may still be a child while it waits for deletion. If it is, two are
        // found and one is subtracted; if it is gone, one is found and nothing is subtracted.
        // Either way exactly one live popover must remain.
        QCOMPARE(m_window->view->findChildren<PostponePopover *>().size() - (p ? 1 : 0), 1);
    }

    void anchoredClearOfItsRow_data()
    {
        QTest::addColumn<int>("cases");
        QTest::addColumn<QString>(
            "which"); // "first", "last" (the lowest in sight), "cut" (half under the edge)
        QTest::addColumn<bool>("othersClear"); // there is room to hide no other case's row
        QTest::newRow("first of two") << 2 << u"first"_s << true;
        QTest::newRow("last of two") << 2 << u"last"_s << true;
        QTest::newRow("last of many") << 8 << u"last"_s << false;
        QTest::newRow("half under the list's edge") << 8 << u"cut"_s << false;
    }
    // Puts the target row in a chosen position, opens its popover and checks the real geometry.
    // The choice between above and below is tested on plain rectangles in placement().
    void anchoredClearOfItsRow()
    {
        QFETCH(int, cases);
        QFETCH(QString, which);
        QFETCH(bool, othersClear);
        QList<CourtCase> added;
        for (int i = 0; i < cases; ++i)
            added.append(addCase(u"А40-%1/2026"_s.arg(100 + i)));
        CaseListView *list = m_window->page()->list();
        // The visible part of the list in viewport coordinates, the same system as rowRect() and
        // plusRect(), so the three can be compared directly.
        const QRect sight = list->viewport()->rect();
        CourtCase target = added.first();
        // Takes the lowest row that lies wholly in sight. With eight cases this need not be the
        // last one added, as rows further down may be cut or out of view.
        if (which == u"last") {
            for (const CourtCase &c : std::as_const(added))
                if (sight.contains(list->rowRect(c.id)) &&
                    list->rowRect(c.id).top() > list->rowRect(target.id).top())
                    target = c;
        } else if (which == u"cut") {
            // The first row not wholly in sight, scrolled until only its top with the plus button shows.
            for (const CourtCase &c : std::as_const(added))
                if (!sight.contains(list->rowRect(c.id))) {
                    target = c;
                    break;
                }
            QScrollBar *bar = list->verticalScrollBar();
            // Leaves the row's bottom 30 pixels under the edge, the bar's steps being counted as
            // pixels. With the row's bottom at 640 and the viewport's at 599, the bar moves by 640
            // - 599 - 30 = 11, which lifts the row's bottom to 629.
            bar->setValue(bar->value() + list->rowRect(target.id).bottom() - sight.bottom() - 30);
            // Both conditions are needed for the case to mean anything: the row is really cut, and
            // its button can still be clicked.
            QVERIFY(!sight.contains(list->rowRect(target.id)));
            QVERIFY(sight.contains(list->plusRect(target.id)));
        }

        QPointer<PostponePopover> p = openFor(target.id);
        QVERIFY(p);
        QWidget *view = m_window->view.get();
        // Rectangles are asked for again after the popover has opened and not reused from before,
        // because opening may scroll the list.
        const auto inView = [&](const QRect &r) {
            return QRect(view->mapFromGlobal(list->viewport()->mapToGlobal(r.topLeft())), r.size());
        };
        // It names its case, leaves the whole row in sight and points at the row's plus button.
        QVERIFY2(p->caseName().startsWith(target.number), qPrintable(p->caseName()));
        // For the "cut" row this shows that opening scrolled the list: the same check was required
        // to fail just before the click.
        QVERIFY(sight.contains(list->rowRect(target.id)));
        const QRect row = inView(list->rowRect(target.id));
        QVERIFY(!p->geometry().intersects(row));
        QVERIFY(p->arrow() != PostponePopover::Arrow::none);
        // Compares two truths, so it works in both directions: the arrow points up exactly when
        // the popover lies below the row.
        QCOMPARE(p->arrow() == PostponePopover::Arrow::up, p->geometry().top() > row.bottom());
        // The tip is given in the popover's own coordinates and must be moved into the view's
        // before it is held against the button.
        const QPoint tip = p->mapTo(view, p->arrowTip());
        const QRect plus = inView(list->plusRect(target.id));
        // One pixel of slack on each side allows for rounding of the tip; beyond that it would
        // point past the button.
        QVERIFY2(tip.x() >= plus.left() - 1 && tip.x() <= plus.right() + 1,
                 qPrintable(QString::number(tip.x())));
        QVERIFY(view->rect().contains(p->geometry()));
        // Where there is room, the rows of other cases stay clear of it.
        if (othersClear)
            for (const CourtCase &c : std::as_const(added))
                if (c.id != target.id && list->rowRect(c.id).intersects(sight))
                    QVERIFY2(!p->geometry().intersects(inView(list->rowRect(c.id))), qPrintable(c.number));
    }

    // Each row gives the tops only; placement() adds the widths and heights.
    void placement_data()
    {
        // A window 1000 high, a popover 270 high and rows 90 high with a gap of 6 between them.
        QTest::addColumn<int>("rowTop");
        QTest::addColumn<QList<int>>("others"); // the tops of the other rows
        QTest::addColumn<int>("top");           // where the popover goes
        // The row covers 500 to 589, so the popover starts at 590 and ends at 859, inside the
        // window. Above, it would cover 230 to 499 and hide the row at 404.
        QTest::newRow("below into the blank under the last row") << 500 << QList<int>{404} << 590;
        // Above, the popover covers 30 to 299 and meets no row. Below, it would cover 390 to 659
        // and hide the rows at 396 and 492 and most of the one at 588.
        QTest::newRow("above the first row, over no other") << 300 << QList<int>{396, 492, 588} << 30;
        // Below would need 790 to 1059, past the window's 1000, so it goes above at 700 - 270 =
        // 430 although it hides two rows there.
        QTest::newRow("above the lowest row") << 700 << QList<int>{508, 604} << 430;
        // Above, 30 to 299 would hide two rows whole and most of a third; below, 390 to 659 hides
        // only the row at 396.
        QTest::newRow("below where above hides more") << 300 << QList<int>{12, 108, 204, 396} << 390;
        // Above, 130 to 399 hides the row at 304; below, 490 to 759 hides the one at 496. Each
        // side costs one whole row, and the tie goes to below.
        QTest::newRow("below when both hide as much") << 400 << QList<int>{304, 496} << 490;
    }
    void placement()
    {
        QFETCH(int, rowTop);
        QFETCH(QList<int>, others);
        QFETCH(int, top);
        const QSize host(1200, 1000), size(440, 270);
        const QRect row(0, rowTop, 1000, 90);
        QList<QRect> rows;
        for (int y : std::as_const(others))
            rows.append(QRect(0, y, 1000, 90));
        const QRect anchor(950, rowTop + 12, 28, 28);
        const QPoint at = PostponePopover::placement(size, anchor, row, host, false, rows);
        // Right edges are aligned. QRect::right() is the last pixel inside, 950 + 28 - 1 = 977,
        // hence the + 1: the left edge is 978 - 440 = 538.
        QCOMPARE(at, QPoint(anchor.right() + 1 - size.width(), top));
        QVERIFY(!QRect(at, size).intersects(row));
    }

    void prefill_data()
    {
        QTest::addColumn<QString>("clipboard"); // "<image>" puts a picture there
        QTest::addColumn<QString>("link");
        QTest::newRow("a link") << u"https://kad.example/Card/7"_s << u"https://kad.example/Card/7"_s;
        // The prefix is matched with regard to case, so a link in capitals is not taken over.
        QTest::newRow("capitals") << u"HTTPS://kad.example/Card/7"_s << QString();
        QTest::newRow("leading blank") << u" https://kad.example/Card/7"_s << QString();
        QTest::newRow("an image") << u"<image>"_s << QString();
        QTest::newRow("nothing") << QString() << QString();
    }
    void prefill()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, link);
        QClipboard *board = QGuiApplication::clipboard();
        // A picture leaves the clipboard filled but without text, which differs from the empty
        // clipboard that the "nothing" row keeps from init().
        if (clipboard == u"<image>") {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            board->setImage(image);
        } else if (!clipboard.isEmpty()) {
            board->setText(clipboard);
        }
        // The popover is opened only after the clipboard is set, since it takes the link as it
        // opens.
        const CourtCase c = addCase(u"А40-215566/2023"_s);
        PostponePopover *p = openFor(c.id);
        QVERIFY(p);
        QCOMPARE(p->linkField()->text(), link);
        // The button has to follow a link that was filled in and not typed; the two checks
        // together show that field and button agree.
        QCOMPARE(p->button(u"link.load"_s)->isEnabled(), !link.isEmpty());
    }

    // The whole road of a postponement: the popover's manual entry proposes the next hearing a week ahead as
    // a postponement; applied, the hearing that was next is marked postponed, in the store and in the file.
    void manualEntryPostponesTheNextHearing()
    {
        const CourtCase c = addCase(u"А40-215566/2023"_s);
        QPointer<PostponePopover> p = openFor(c.id);
        QVERIFY(p);
        QTest::mouseClick(p->button(u"act.manualHearing"_s), Qt::LeftButton);
        QVERIFY(gone(p));
        const std::optional<ActReview> r = waitForReview();
        QVERIFY(r);
        QCOMPARE(r->target, std::optional<QUuid>(c.id));
        QVERIFY(r->parsed.isPostponement);
        // A week from the fixed today at ten in the window's zone, whatever the time of the case's
        // own hearings.
        QCOMPARE(r->parsed.hearing, std::optional<QDateTime>(at(7)));
        QTRY_VERIFY(m_window->view->sheetView()); // the review sheet is up for the case

        // What the review sheet's "update" does with the proposal as it stands.
        m_window->court->apply(*r, CourtController::Mode::update(c.id), {}, true, true);
        // apply() is called directly here and not through the sheet, so the sheet is put away by
        // hand; the last check waits for the view to follow.
        m_window->court->setSheet(std::nullopt);

        // A failing QCOMPARE inside the lambda returns from the lambda only. The test is still
        // marked as failed, but the lines after the call go on running.
        const auto check = [&](const QList<CourtCase> &cases) {
            QCOMPARE(cases.size(), 1);
            const QList<Hearing> hearings = cases[0].hearings;
            // Last week's, tomorrow's and the new one: postponing marks the old hearing and keeps
            // it, it does not move its date.
            QCOMPARE(hearings.size(), 3);
            QVERIFY(!hearings[0].postponed);
            QVERIFY(hearings[1].postponed); // tomorrow's, the latest before the new date
            QCOMPARE(hearings[2].date, at(7));
            QVERIFY(!hearings[2].postponed);
        };
        check(m_window->store().cases());
        // Read back from disk without waiting, so the change must be written by the time apply()
        // has returned, not merely held in memory.
        check(CaseStore::loadFile(m_window->store().file()));
        QTRY_COMPARE(Toasts::shared().message(), L(u"case.updated"_s));
        QTRY_VERIFY(!m_window->view->sheetView());
    }

    void dropOnTheZoneReadsForTheCase()
    {
        // A second case in the list, so that the target has to come from the popover and cannot be
        // right just because there is only one case.
        addCase(u"А40-1/2026"_s);
        const CourtCase c = addCase(u"А40-215566/2023"_s);
        QPointer<PostponePopover> p = openFor(c.id);
        QVERIFY(p);
        const QString source = writeAct(u"Определение об отложении.txt"_s, CourtActs::postponement());
        PostponeDropZone *zone = p->dropZone();
        // The last argument ends the drag before the drop, leaving the zone in its hovering state
        // for the next checks.
        const DropResult hovering =
            dragAndDrop(zone, zone->rect().center(), {QUrl::fromLocalFile(source)}, false);
        QVERIFY(hovering.accepted);
        QVERIFY(zone->dropOn());
        // The unfinished drag sends no leave of its own, so one is sent here; without it the zone
        // would stay highlighted.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(zone, &leave);
        QVERIFY(!zone->dropOn());

        const DropResult dropped = dragAndDrop(zone, zone->rect().center(), {QUrl::fromLocalFile(source)});
        QVERIFY(dropped.accepted);
        QCOMPARE(dropped.action, Qt::CopyAction); // the file manager keeps the user's file
        QVERIFY(gone(p));
        const std::optional<ActReview> r = waitForReview();
        QVERIFY(r);
        QCOMPARE(r->target, std::optional<QUuid>(c.id));
        QCOMPARE(r->attachment->name, u"Определение об отложении.txt"_s);
        QCOMPARE(r->parsed.number, u"А40-215566/2023"_s);
        QVERIFY(QFile::exists(source));
    }

    // The popover stays while the window is inactive: the user is dragging from the file manager.
    void staysWhileTheWindowIsInactive()
    {
        const CourtCase c = addCase(u"А40-215566/2023"_s);
        QPointer<PostponePopover> p = openFor(c.id);
        QVERIFY(p);
        QWidget other;
        other.resize(200, 200);
        other.show();
        QApplication::setActiveWindow(&other);
        // Sent by hand, so the view gets the event even where the platform does not report a
        // change of active window.
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(m_window->view.get(), &deactivate);
        QCoreApplication::processEvents();
        // The pointer is tested first, because a popover that closed may already be deleted.
        QVERIFY(p && p->isVisible() && !p->isClosed());
        // A press inside it (its own link field) keeps it too.
        QTest::mouseClick(p->linkField(), Qt::LeftButton);
        QVERIFY(p && p->isVisible());
    }

    void returnOnAnEmptyFieldReportsNoLink()
    {
        const CourtCase c = addCase(u"А40-215566/2023"_s);
        QPointer<PostponePopover> p = openFor(c.id);
        QVERIFY(p);
        QVERIFY(p->linkField()->text().isEmpty());
        QVERIFY(!p->button(u"link.load"_s)->isEnabled());
        // Return goes through although the button is disabled: the popover closes and the
        // controller answers with the bad link toast, so the user learns why nothing was loaded.
        QTest::keyClick(p->linkField(), Qt::Key_Return);
        QVERIFY(gone(p));
        QTRY_COMPARE(Toasts::shared().message(), L(u"link.bad"_s));
        QVERIFY(!m_window->court->sheet());
        // No read was started, so nothing can bring up a sheet later.
        QCOMPARE(m_window->court->busy(), 0);
    }

    void loadReadsTheLinkForTheCase()
    {
        LocalHttpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        server.answers.insert("/acts/postponement.txt",
                              {200, CourtActs::postponement().toUtf8(), "text/plain; charset=utf-8"});
        // Must come after init(), which clears the clipboard, and before openFor(), which reads
        // it. The address begins with http, so it is prefilled and the button is enabled.
        QGuiApplication::clipboard()->setText(server.url("/acts/postponement.txt").toString());
        const CourtCase c = addCase(u"А40-215566/2023"_s);
        QPointer<PostponePopover> p = openFor(c.id);
        QVERIFY(p);
        QVERIFY(p->button(u"link.load"_s)->isEnabled());
        QTest::mouseClick(p->button(u"link.load"_s), Qt::LeftButton);
        QVERIFY(gone(p));
        // Checked before the event loop runs again, while the download cannot have finished; after
        // waitForReview() it would be too late.
        QCOMPARE(m_window->court->busy(), 1);
        const std::optional<ActReview> r = waitForReview();
        QVERIFY(r);
        QCOMPARE(r->target, std::optional<QUuid>(c.id));
        QCOMPARE(r->parsed.number, u"А40-215566/2023"_s);
        // One click makes one request; a second would mean the link was loaded twice.
        QCOMPARE(server.paths.size(), 1);
    }

    void pasteTextOpensTheTextSheetForTheCase()
    {
        const CourtCase c = addCase(u"А40-215566/2023"_s);
        QPointer<PostponePopover> p = openFor(c.id);
        QVERIFY(p);
        QTest::mouseClick(p->button(u"act.text"_s), Qt::LeftButton);
        QVERIFY(gone(p));
        // No waiting here: the text sheet needs nothing read, so it is set during the click.
        QCOMPARE(m_window->court->sheet(), std::optional<CourtSheet>(CourtSheet::text(c.id)));
        QVERIFY(m_window->view->sheetView());
        QCOMPARE(m_window->view->sheetView()->kind(), CourtSheet::text(c.id));
        m_window->court->setSheet(std::nullopt);
    }

    void chooseFileReadsOneFileForTheCase()
    {
        const CourtCase c = addCase(u"А40-215566/2023"_s);
        const QString source = writeAct(u"notice.txt"_s, CourtActs::postponement());
        // The scripted dialog has no user to wait for, so its answer has to be in place before the
        // click that opens it.
        m_window->dialogs->files.append({source});
        QPointer<PostponePopover> p = openFor(c.id);
        QVERIFY(p);
        QTest::mouseClick(p->button(u"act.file"_s), Qt::LeftButton);
        QVERIFY(gone(p));
        QCOMPARE(m_window->dialogs->filesAsked.size(), 1);
        // One popover stands for one case and one act, so the dialog must not offer to choose
        // several files.
        QVERIFY(!m_window->dialogs->filesAsked[0].multiple);
        const std::optional<ActReview> r = waitForReview();
        QVERIFY(r);
        QCOMPARE(r->target, std::optional<QUuid>(c.id));
    }

    // Dismissed by Escape or a press elsewhere: nothing is loaded, and typed text is gone next time.
    void dismissing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("escape") << true;
        QTest::newRow("press elsewhere") << false;
    }
    void dismissing()
    {
        QFETCH(bool, escape);
        const CourtCase c = addCase(u"А40-215566/2023"_s);
        QPointer<PostponePopover> p = openFor(c.id);
        QVERIFY(p);
        // Typed with a letter outside ASCII at the end, so the field is shown to keep such text as
        // it is before it is thrown away.
        typeText(p->linkField(), u"https://kad.example/Card/Ա"_s);
        QCOMPARE(p->linkField()->text(), u"https://kad.example/Card/Ա"_s);
        if (escape)
            QTest::keyClick(p->linkField(), Qt::Key_Escape);
        else
            QTest::mouseClick(m_window->page()->dropBar(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(gone(p));
        // Gives anything queued by the closing a chance to run, so that a load started by mistake
        // would show in the checks below.
        QCoreApplication::processEvents();
        QVERIFY(!m_window->court->sheet());
        QCOMPARE(m_window->court->busy(), 0);
        QVERIFY(Toasts::shared().message().isEmpty());

        // The clipboard has been empty since init(), so any text in the new popover could only
        // come from the one that was dismissed.
        PostponePopover *again = openFor(c.id);
        QVERIFY(again);
        QVERIFY(again->linkField()->text().isEmpty());
    }
};

PELLANOR_TEST_MAIN(tst_PostponePopover, .app = TestMain::App::widgets, .home = true, .dpi96 = true,
                   .setUp = applicationLook)
#include "tst_PostponePopover.moc"
