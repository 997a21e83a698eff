#include "Gallery.h"

#include "ActResult.h"
#include "CaseListView.h"
#include "CaseStore.h"
#include "Clock.h"
#include "CloudConfig.h"
#include "CloudSync.h"
#include "CourtController.h"
#include "CourtSheet.h"
#include "CourtSheetView.h"
#include "Demo.h"
#include "DemoSamples.h"
#include "Entry.h"
#include "HEntry.h"
#include "HearingsWidgetView.h"
#include "L10n.h"
#include "MainView.h"
#include "MatrixPage.h"
#include "MenuBarView.h"
#include "PostponePopover.h"
#include "ProfilePanel.h"
#include "ProfileSwitcher.h"
#include "Profiles.h"
#include "QuadrantCard.h"
#include "ReviewSheet.h"
#include "ServerSheet.h"
#include "SettingsWatch.h"
#include "SettingsWindow.h"
#include "TaskList.h"
#include "TaskStore.h"
#include "TestMain.h"
#include "TestServer.h"
#include "ToastView.h"
#include "Toasts.h"
#include "VelmoraApp.h"
#include "WidgetLook.h"
#include "WidgetView.h"
#include "WidgetWindow.h"
#include "WindowPlace.h"
#include "WindowRoot.h"
#include "Workspace.h"
#include "WorkspaceManager.h"
#include "WorkspaceWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHash>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every wait is for something that comes (a window, a sheet, a popover): only a hang ends one unmet.
constexpr int waitMs = TestMain::hangGuardMs;

const QString galleryEmail = u"anna@example.org"_s;

struct NoIntents : IntentRunner
{
    void run(const WidgetIntent &) override {}
};

// A few tasks in every quadrant, one of them done, so that the matrix, the tray and the widget have rows.
QList<MatrixTask> sampleTasks()
{
    const QList<std::pair<const char *, Quadrant>> rows{
        {"Prepare the appeal brief", Quadrant::doNow},         {"Call the court registry", Quadrant::doNow},
        {"Draft the settlement terms", Quadrant::plan},        {"Review the expert report", Quadrant::plan},
        {"Collect the power of attorney", Quadrant::delegate}, {"Old newsletters", Quadrant::drop},
    };
    QList<MatrixTask> tasks;
    for (const auto &[title, quadrant] : rows)
        tasks.append(MatrixTask::create(QString::fromUtf8(title), quadrant));
    tasks[1].done = true;
    return tasks;
}

// The window with the windows of its own on top (a sheet, the profile panel) painted where they are on
// screen.
QImage withPopups(QWidget *window)
{
    QImage image = window->grab().toImage();
    QPainter p(&image);
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    const auto belongs = [window](const QWidget *w) {
        for (const QWidget *up = w->parentWidget(); up; up = up->parentWidget())
            if (up == window)
                return true;
        return false;
    };
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == window || !w->isVisible() || !belongs(w) || qobject_cast<QMenu *>(w))
            continue;
        p.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - origin, w->grab());
    }
    return image;
}

} // namespace

const QList<Gallery::State> &Gallery::states()
{
    static const QList<State> all{State::hearings,   State::weekBoundary, State::empty,       State::review,
                                  State::manual,     State::card,         State::popover,     State::matrix,
                                  State::syncFailed, State::signIn,       State::matrixFocus, State::settings,
                                  State::restored,   State::profiles,     State::tray,        State::widgets};
    return all;
}

QString Gallery::name(State state)
{
    static const QHash<State, QString> names{
        {State::hearings, u"hearings"_s},
        {State::empty, u"empty"_s},
        {State::review, u"review"_s},
        {State::weekBoundary, u"week"_s},
        {State::manual, u"manual"_s},
        {State::card, u"card"_s},
        {State::popover, u"popover"_s},
        {State::matrix, u"matrix"_s},
        {State::settings, u"settings"_s},
        {State::profiles, u"profiles"_s},
        {State::tray, u"tray"_s},
        {State::widgets, u"widgets"_s},
        {State::syncFailed, u"syncFailed"_s},
        {State::signIn, u"signIn"_s},
        {State::matrixFocus, u"matrixFocus"_s},
        {State::restored, u"restored"_s},
    };
    return names.value(state);
}

QString Gallery::fileName(const Shot &shot)
{
    return name(shot.state) + u'_' + AppThemes::raw(shot.theme) + u'_' + Langs::code(shot.lang) + u'_' +
           QString::number(shot.size.width()) + u'x' + QString::number(shot.size.height()) + u".png"_s;
}

const QList<QSize> &Gallery::sizes()
{
    static const QList<QSize> all{{1440, 900}, {1200, 760}, {1024, 700}};
    return all;
}

bool Gallery::isBlank(const QImage &image)
{
    if (image.isNull() || image.width() < 8 || image.height() < 8)
        return true;
    // A coarse grid of samples: a drawn window has text, lines and fills, so many colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += qMax(1, image.height() / 64))
        for (int x = 0; x < image.width(); x += qMax(1, image.width() / 64))
            colours.insert(image.pixel(x, y));
    return colours.size() < 8;
}

Gallery::Gallery(QString folder) : m_folder(std::move(folder))
{
    QDir().mkpath(m_folder);
    m_manager = std::make_unique<WorkspaceManager>(nullptr);
    m_app = std::make_unique<VelmoraApp>(VelmoraApp::Options{m_manager.get(), false});
    m_app->start();
    Demo::addDemoProfiles(*m_app);
}

Gallery::~Gallery()
{
    m_app.reset();
    m_server.reset();
    m_manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Gallery::setLook(AppTheme theme, Lang lang)
{
    Langs::setCurrent(lang);
    AppThemes::setCurrent(theme);
    SettingsWatch::shared().check();
}

WindowRoot *Gallery::mainWindow(const QSize &size)
{
    WindowRoot *w = m_app->windows().value(0);
    if (!w)
        return nullptr;
    w->show();
    // A small screen's window is smaller than the usual minimum.
    w->setMinimumSize(w->minimumSize().boundedTo(size));
    w->resize(size);
    (void)QTest::qWaitForWindowExposed(w, waitMs);
    (void)QTest::qWaitFor([w] { return w->hasContent(); }, waitMs);
    return w->hasContent() ? w : nullptr;
}

TestServer *Gallery::server()
{
    if (!std::exchange(m_serverTried, true)) {
        auto server = std::make_unique<TestServer>();
        QString why;
        if (server->start(&why))
            m_server = std::move(server);
        else
            qWarning("no test server: %s", qPrintable(why));
    }
    return m_server.get();
}

bool Gallery::failSync(WindowRoot *window)
{
    TestServer *h = server();
    if (!h)
        return false;
    const SavedProfile anna{h->url(0), galleryEmail};
    QList<SavedProfile> saved = Profiles::all();
    if (!saved.contains(anna)) {
        saved.append(anna);
        Profiles::write(saved);
        m_manager->setProfiles(saved);
    }
    h->clearRules();
    window->switchProfile(anna.id());
    CloudSync *sync = window->workspace() ? window->workspace()->sync() : nullptr;
    if (!sync)
        return false;
    // Signed in as a sign-in leaves it, without the keyring: the gallery's session may have none.
    sync->start(CloudConfig{anna.url, anna.email, h->session(anna.email), h->fingerprint()});
    if (!QTest::qWaitFor(
            [sync] { return sync->isIdle() && sync->status().kind() == CloudSyncStatus::Kind::ok; }, waitMs))
        return false;
    h->rule(QJsonObject{{"path"_L1, "api/cases"_L1},
                        {"answer"_L1, QJsonObject{{"status"_L1, 500}, {"body"_L1, "fault"_L1}}}});
    sync->requestSync();
    if (!QTest::qWaitFor(
            [sync] { return sync->isIdle() && sync->status().kind() == CloudSyncStatus::Kind::offline; },
            waitMs))
        return false;
    // The layouts from the status line up to the window take in its new height, one level per round.
    for (int level = 0; level < 8; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return true;
}

bool Gallery::askTrust(WindowRoot *window)
{
    TestServer *h = server();
    if (!h)
        return false;
    h->session(galleryEmail);
    window->court()->setSheet(CourtSheet::addAccount());
    MainView *view = window->workspaceWindow()->mainView();
    if (!QTest::qWaitFor([view] { return view->sheetView() != nullptr; }, waitMs))
        return false;
    auto *sheet = qobject_cast<ServerSheet *>(view->sheetView()->content());
    if (!sheet)
        return false;
    ServerSheetModel *model = sheet->model();
    model->setShowAdvanced(true);
    // Written with the host's name: no pin is stored for this address.
    model->setUrl(h->url(u"localhost"_s));
    model->typeEmail(galleryEmail);
    model->setPassword(QString::fromLatin1(TestServer::password));
    (void)model->submit();
    if (!QTest::qWaitFor([model, sheet] { return !model->busy() && sheet->trustPanel()->isVisible(); },
                         waitMs))
        return false;
    // The sheet's window has grown to what it shows now, or to the screen's height.
    QWidget *dialog = sheet->window();
    return QTest::qWaitFor(
        [sheet, dialog] {
            return sheet->height() >= sheet->sizeHint().height() ||
                   dialog->frameGeometry().height() >= dialog->screen()->availableGeometry().height();
        },
        waitMs);
}

void Gallery::resetWindow(WindowRoot *window)
{
    if (PostponePopover *open = PostponePopover::shown(window))
        open->dismiss();
    if (ProfileSwitcher *switcher = window->findChild<ProfileSwitcher *>())
        switcher->setPanelShown(false);
    window->court()->setSheet(std::nullopt);
    // A focus left by a state before (a task reached with the keyboard) is not part of the next.
    if (QWidget *focused = window->focusWidget())
        focused->clearFocus();
    Toasts::shared().expire(Toasts::shared().message());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QImage Gallery::mainState(const Shot &shot)
{
    WindowRoot *w = mainWindow(shot.size);
    if (!w)
        return {};
    resetWindow(w);
    // The online profile stays shown after its shot, for a look at it; the others are of the local database.
    if (shot.state != State::syncFailed && w->pid() != Workspace::localID)
        w->switchProfile(Workspace::localID);
    CaseStore &store = w->workspace()->store();
    QList<CourtCase> samples = DemoSamples::cases();
    if (shot.state == State::weekBoundary) {
        // Seven days away at 10:00: "7 days left", in the group of the next seven days and in its count.
        CourtCase c = CourtCase::blank();
        c.number = u"А40-70707/2026"_s;
        c.court = u"Арбитражный суд города Москвы"_s;
        c.title = u"о взыскании задолженности по договору аренды"_s;
        c.hearings.append(
            Hearing::create(QDateTime(Clock::today().addDays(7), QTime(10, 0), Clock::timeZone())));
        c.hearings.first().room = u"зал № 791"_s;
        samples.append(c);
    }
    store.setCases(shot.state == State::empty ? QList<CourtCase>{} : samples);
    TaskStore::shared().setTasks(sampleTasks());
    MainView *view = w->workspaceWindow()->mainView();
    const bool matrix = shot.state == State::matrix || shot.state == State::matrixFocus;
    view->setSection(matrix ? AppSection::matrix : AppSection::hearings);
    QCoreApplication::processEvents();

    const QList<CourtCase> cases = store.cases();
    switch (shot.state) {
    case State::review:
        // The act of the first sample read for the second case: the numbers differ.
        w->court()->handle(ActResult::ofText(DemoSamples::actText()), std::nullopt, cases.value(1).id);
        (void)QTest::qWaitFor([view] { return view->sheetView() != nullptr; }, waitMs);
        break;
    case State::manual:
        w->court()->manual(std::nullopt);
        if (QTest::qWaitFor([view] { return view->sheetView() != nullptr; }, waitMs))
            if (auto *sheet = qobject_cast<ReviewSheet *>(view->sheetView()->content()))
                sheet->hearingSwitch()->setChecked(true);
        break;
    case State::card:
        w->court()->setSheet(CourtSheet::detail(cases.value(0).id));
        (void)QTest::qWaitFor([view] { return view->sheetView() != nullptr; }, waitMs);
        break;
    case State::popover:
        // The lowest row wholly in sight, where the popover has the least room below it.
        if (auto *list = view->page(AppSection::hearings)->findChild<CaseListView *>()) {
            std::optional<QUuid> lowest;
            for (const CourtCase &c : cases) {
                const QRect row = list->rowRect(c.id);
                if (list->viewport()->rect().contains(row) &&
                    (!lowest || row.top() > list->rowRect(*lowest).top()))
                    lowest = c.id;
            }
            if (lowest) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->plusRect(*lowest).center());
                (void)QTest::qWaitFor([w] { return PostponePopover::shown(w) != nullptr; }, waitMs);
            }
        }
        break;
    case State::syncFailed:
        if (!failSync(w))
            return {};
        break;
    case State::signIn:
        if (!askTrust(w))
            return {};
        break;
    case State::matrixFocus:
        // The second task of "Do now", reached with the keyboard: its ring shows where the keys act.
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w, waitMs);
        if (auto *page = qobject_cast<MatrixPage *>(view->page(AppSection::matrix))) {
            page->refresh();
            page->card(Quadrant::doNow)->list()->focusRow(1);
        }
        break;
    case State::profiles:
        if (ProfileSwitcher *switcher = w->findChild<ProfileSwitcher *>()) {
            switcher->setPanelShown(true);
            (void)QTest::qWaitFor([switcher] { return switcher->panel() && switcher->panel()->isVisible(); },
                                  waitMs);
        }
        break;
    default:
        break;
    }
    view = w->workspaceWindow()->mainView(); // another profile has a view of its own
    // The day's first backup may have raised a toast meanwhile: not part of the state shown.
    Toasts::shared().expire(Toasts::shared().message());
    view->toast()->hide();
    QCoreApplication::processEvents();
    const QImage image = withPopups(w);
    // The sign-in sheet stays for a look at it; the next shot closes it.
    if (shot.state != State::signIn)
        resetWindow(w);
    return image;
}

WindowRoot *Gallery::window() const
{
    return m_app->windows().value(0);
}

QImage Gallery::trayPanel()
{
    MenuBarView view(&TaskStore::shared());
    view.show();
    (void)QTest::qWaitForWindowExposed(&view, waitMs);
    view.adjustSize();
    return view.grab().toImage();
}

QImage Gallery::widgets()
{
    const QDateTime now = Clock::now();
    QList<UpcomingHearing> hearings;
    for (const CourtCase &c : DemoSamples::cases())
        for (const Hearing &h : c.hearings)
            if (h.date >= now)
                hearings.append(UpcomingHearing{c, h});
    std::sort(hearings.begin(), hearings.end(), [](const UpcomingHearing &a, const UpcomingHearing &b) {
        return a.hearing.date < b.hearing.date;
    });

    NoIntents runner;
    const WidgetFamily family = WidgetFamily::systemMedium;
    QList<QImage> parts;
    for (int kind = 0; kind < 2; ++kind) {
        WidgetWindow window;
        QWidget *view =
            kind == 0 ? static_cast<QWidget *>(new WidgetView(Entry(now, sampleTasks()), family, runner))
                      : new HearingsWidgetView(HEntry(now, hearings.mid(0, 4)), family);
        window.setContent(view, WidgetLook::containerBackground(), WidgetLook::isDark());
        window.resize(WidgetFamilies::size(family));
        window.show();
        (void)QTest::qWaitForWindowExposed(&window, waitMs);
        parts.append(window.grab().toImage());
    }
    const int gap = 24;
    QImage out(parts[0].width() + parts[1].width() + 3 * gap,
               qMax(parts[0].height(), parts[1].height()) + 2 * gap, QImage::Format_RGB32);
    QPainter p(&out);
    p.fillRect(out.rect(), QColor(0x5a, 0x6b, 0x7d)); // a desktop behind the widgets
    p.drawImage(gap, gap, parts[0]);
    p.drawImage(2 * gap + parts[0].width(), gap, parts[1]);
    return out;
}

QImage Gallery::restoredWindow()
{
    // The screen of a small laptop, and the window kept on a larger one put on it as the application puts
    // it: shrunk to the screen's free area, then moved inside.
    const QRect screen(0, 0, 1024, 700);
    const QRect frame = WindowPlace::fitted(QRect(40, 60, 1440, 900), screen);
    WindowRoot *w = mainWindow(frame.size());
    if (!w)
        return {};
    resetWindow(w);
    w->workspace()->store().setCases(DemoSamples::cases());
    TaskStore::shared().setTasks(sampleTasks());
    w->workspaceWindow()->mainView()->setSection(AppSection::hearings);
    Toasts::shared().expire(Toasts::shared().message());
    w->workspaceWindow()->mainView()->toast()->hide();
    QCoreApplication::processEvents();
    QImage out(screen.size(), QImage::Format_RGB32);
    QPainter p(&out);
    p.fillRect(out.rect(), QColor(0x5a, 0x6b, 0x7d)); // the desktop
    p.drawImage(frame.topLeft(), w->grab().toImage());
    return out;
}

QString Gallery::take(const Shot &shot)
{
    setLook(shot.theme, shot.lang);
    QImage image;
    switch (shot.state) {
    case State::settings: {
        SettingsWindow window(TaskStore::shared(), m_manager.get(), nullptr);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window, waitMs);
        image = window.grab().toImage();
        break;
    }
    case State::tray:
        TaskStore::shared().setTasks(sampleTasks());
        image = trayPanel();
        break;
    case State::widgets:
        image = widgets();
        break;
    case State::restored:
        image = restoredWindow();
        break;
    default:
        image = mainState(shot);
        break;
    }
    const QString path = m_folder + u'/' + fileName(shot);
    if (image.isNull() || !image.save(path))
        return {};
    return path;
}
