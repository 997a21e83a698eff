#include "VelmoraApp.h"

#include "AppDelegate.h"
#include "AppIcon.h"
#include "AppPaths.h"
#include "Appearance.h"
#include "CaseIndex.h"
#include "CaseReadAhead.h"
#include "CommandLine.h"
#include "CourtSheetView.h"
#include "FileLock.h"
#include "FileMenu.h"
#include "FileStore.h"
#include "FileWriter.h"
#include "IconCache.h"
#include "KeptFiles.h"
#include "L10n.h"
#include "Notifier.h"
#include "PauseTimer.h"
#include "ProfileActions.h"
#include "ProfileCommands.h"
#include "ProfileHost.h"
#include "SaveLeftovers.h"
#include "Settings.h"
#include "SettingsWatch.h"
#include "SettingsWindow.h"
#include "ShortcutPriority.h"
#include "TaskStore.h"
#include "TrayIcon.h"
#include "UnsavedChanges.h"
#include "WindowGeometry.h"
#include "WindowRoot.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>
#include <QWindow>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

VelmoraApp::VelmoraApp(Options options, QObject *parent)
    : QObject(parent), m_options(options), m_manager(options.manager),
      m_appearance(std::make_unique<Appearance>()), m_delegate(std::make_unique<AppDelegate>(*this))
{
    connect(m_appearance.get(), &Appearance::rebuild, this, &VelmoraApp::rebuildAll);
    FileStore::setOwner(true);
    // The window answers while another program holds a data file: saves are tried again when it lets go.
    FileLock::setMainThreadWaits(false);
    // Every way of quitting (the menus, the tray, the last window closed, the session ending) reaches the
    // application object as one event.
    qApp->installEventFilter(this);
}

VelmoraApp::~VelmoraApp()
{
    // The windows hold the manager and the stores by reference: they go first.
    const QList<WindowRoot *> open = std::exchange(m_windows, {});
    const QList<QPointer<WindowRoot>> windows(open.cbegin(), open.cend());
    for (const QPointer<WindowRoot> &w : windows)
        delete w.data();
    delete m_settings.data();
    // The toolkit's font list is not torn down under the thread that makes it.
    if (m_fontList)
        m_fontList->wait();
}

void VelmoraApp::start()
{
    // The local database of the first window is read while the window is made: asked first of all.
    if (defaultProfile() == Workspace::localID)
        CaseReadAhead::start(Workspace::caseFile(std::nullopt), CaseIndex::preparer());
    // The font list (the system's font configuration read and its caches loaded) is made on a thread of its
    // own while the window and its first frame are made, which need no text: the first text laid out (the
    // menu bar's) would otherwise wait for it.
    m_fontList = QThread::create([] { QFontDatabase::families(); });
    connect(m_fontList, &QThread::finished, m_fontList, &QObject::deleteLater);
    m_fontList->start();
    // Copies left by saves that a kill cut short are whole store files: on a worker, as it may wait for a
    // store file's lock that another process holds.
    QThreadPool::globalInstance()->start([] { SaveLeftovers::removeAll(); });
    qApp->installEventFilter(new ShortcutPriority(this));
    m_appearance->apply();
    // The settings' folders are watched from now on, so a language or theme chosen elsewhere reaches us.
    SettingsWatch::shared();
    openMainWindow();
    checkDataFolder();
    // What an earlier run could not save at its quit is offered, beside the file it belongs to.
    for (const QString &copy : FileStore::unsavedCopies(AppPaths::container()))
        KeptFiles::shared().add(copy);
    // Saves that landed while the quit's question was open: nothing is left to ask about.
    connect(&UnsavedChanges::shared(), &UnsavedChanges::changed, this, [this] {
        if (m_quitQuestion && UnsavedChanges::shared().isEmpty())
            leave();
    });
    m_delegate->didFinishLaunching();
    // A click on a hearing's reminder brings forward a window of the profile that has the hearing.
    connect(&Notifier::shared(), &Notifier::activated, this, [this](const QString &identifier) {
        if (const std::optional<QString> profile = manager().profileOfReminder(identifier))
            m_delegate->showProfile(*profile);
        else
            m_delegate->reopen();
    });
    // A tray may come or go while the application runs, so whether the last window ends it is decided when
    // that window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    connect(qApp, &QGuiApplication::lastWindowClosed, this, [this] {
        if (quitsWithLastWindow())
            QCoreApplication::quit();
    });
}

bool VelmoraApp::checkDataFolder()
{
    // The data folder is the one that holds the user's files even when its disk is full or read-only: the
    // window says so from the start, until a check (the quit's) finds it writable.
    const QString problem = AppPaths::writeProblem();
    if (problem.isEmpty())
        UnsavedChanges::shared().saved(this);
    else
        UnsavedChanges::shared().failed(this, AppPaths::container(), problem,
                                        [this] { return checkDataFolder(); });
    return problem.isEmpty();
}

bool VelmoraApp::quitsWithLastWindow() const
{
    // With its tray icon the application keeps running without windows; without one it would be unreachable.
    return !(m_tray && m_tray->isShown());
}

QString VelmoraApp::defaultProfile()
{
    const QString last = Settings::app().string(u"lastProfile"_s);
    return last.isEmpty() ? Workspace::localID : last;
}

TaskStore &VelmoraApp::defaultStore()
{
    return TaskStore::shared();
}

WorkspaceManager &VelmoraApp::manager()
{
    if (!m_manager) {
        // The default task store is made first: the manager lends it the local workspace's store.
        TaskStore::shared();
        m_manager = &WorkspaceManager::shared();
        // Copying cases to another profile asks first, as a modal question over the active window.
        ProfileActions::shared().setConfirm([](const ProfileActions::CopyQuestion &q) {
            QMessageBox box(QMessageBox::Question, QString(), q.message, QMessageBox::NoButton,
                            QApplication::activeWindow());
            box.setInformativeText(q.info);
            QAbstractButton *confirm = box.addButton(q.confirm, QMessageBox::AcceptRole);
            box.addButton(q.cancel, QMessageBox::RejectRole);
            box.exec();
            return box.clickedButton() == confirm;
        });
    }
    return *m_manager;
}

AppServices VelmoraApp::services()
{
    QPointer<VelmoraApp> self(this);
    return AppServices{
        []() -> TaskStore & { return TaskStore::shared(); },
        [self]() -> WorkspaceManager & { return self ? self->manager() : WorkspaceManager::shared(); }};
}

WindowRoot *VelmoraApp::openMainWindow(std::optional<QString> profileId)
{
    auto *window = new WindowRoot(profileId.value_or(defaultProfile()), services());
    // Each main window keeps its place under the lowest number no open one has ("main1", "main2", ...).
    QStringList taken;
    for (WindowRoot *w : windows())
        taken.append(WindowGeometry::nameOf(w));
    int slot = 1;
    while (taken.contains(u"main"_s + QString::number(slot)))
        ++slot;
    WindowGeometry::keep(window, u"main"_s + QString::number(slot));
    m_windows.append(window);
    // By address: the signal comes from ~QWidget, when the object is no longer a WindowRoot and a guarded
    // pointer to it is not yet cleared.
    connect(window, &QObject::destroyed, this, [this, window] { m_windows.removeOne(window); });
    // The first frame is only the window's background: the menu bar, whose texts need the fonts, comes with
    // the content. The icons (decoded from their pictures, and the tray asking the display and the session
    // bus) come once the content's first paint is on its way: before it, they would hold it back.
    connect(window, &WindowRoot::framed, this, [this, window] { installMenu(window); });
    connect(window, &WindowRoot::contentShown, this, &VelmoraApp::showIcons);
    window->show();
    Q_EMIT windowOpened(window);
    return window;
}

void VelmoraApp::showIcons()
{
    if (m_iconsShown)
        return;
    m_iconsShown = true;
    QApplication::setWindowIcon(AppIcon::icon());
    if (m_options.tray)
        m_tray = std::make_unique<TrayIcon>(*this);
    // The icons of the first paint are drawn by now: the next launch takes them as they are.
    IconCache::shared().saveInBackground();
}

QList<WindowRoot *> VelmoraApp::windows() const
{
    return m_windows;
}

SettingsWindow *VelmoraApp::showSettings()
{
    if (!m_settings) {
        m_settings = new SettingsWindow(TaskStore::shared(), &manager(), &Notifier::shared());
        WindowGeometry::keep(m_settings, u"settings"_s);
    }
    // Kept above the main window it was opened from: a window manager with no rules of its own for focus
    // and stacking would otherwise leave it behind that window, without the keyboard.
    QWidget *from = QApplication::activeWindow();
    if (!qobject_cast<WindowRoot *>(from))
        from = m_windows.isEmpty() ? nullptr : m_windows.constLast();
    m_settings->winId(); // its native window, to be made transient
    if (from && from->windowHandle() && m_settings->windowHandle())
        m_settings->windowHandle()->setTransientParent(from->windowHandle());
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
    return m_settings;
}

void VelmoraApp::handleArguments(const QStringList &arguments)
{
    // The launch flags act at start only; a later launch just brings a window.
    std::fputs(CommandLine::ignoredReport(CommandLine(arguments).flags()).toLocal8Bit().constData(), stderr);
    m_delegate->reopen();
    Q_EMIT argumentsReceived(arguments);
}

bool VelmoraApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::Quit && !m_quitAnyway && !readyToQuit())
        return true;
    return QObject::eventFilter(watched, event);
}

bool VelmoraApp::readyToQuit()
{
    // A sheet's unsaved edits first: saving them is a write the checks below then cover.
    for (WindowRoot *w : windows()) {
        if (CourtSheetView *sheet = CourtSheetView::editedSheet(w)) {
            w->raise();
            w->activateWindow();
            sheet->askToKeepEdits([](bool gone) {
                if (gone)
                    QCoreApplication::quit(); // on to the next sheet, or the end
            });
            return false;
        }
    }
    // Writes still under way end first: their failures are then known and tried once more. A write may wait
    // for another program's hold on its file: the window answers meanwhile and says what the quit waits for.
    if (FileWriter::anyBusy()) {
        waitForWrites();
        return false;
    }
    if (UnsavedChanges::shared().retryAll())
        return true;
    if (m_quitQuestion) {
        m_quitQuestion->raise();
        return false;
    }
    if (windows().isEmpty())
        openMainWindow(); // the last window was closed: the question and the notice need one
    QWidget *parent = QApplication::activeWindow();
    if (!parent && !windows().isEmpty())
        parent = windows().constLast();
    auto *box = new QMessageBox(QMessageBox::Warning, L(u"save.quitQ"_s), L(u"save.quitQ"_s),
                                QMessageBox::NoButton, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(u"quitQuestion"_s);
    box->setInformativeText(L(u"save.quitInfo"_s) + u"\n\n"_s + UnsavedChanges::shared().file() + u": "_s +
                            UnsavedChanges::shared().reason());
    QPushButton *quit = box->addButton(L(u"save.quitBtn"_s), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(L(u"cancel"_s), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::buttonClicked, this, [this, quit](QAbstractButton *chosen) {
        if (chosen == quit)
            leave();
    });
    m_quitQuestion = box;
    box->open();
    return false;
}

void VelmoraApp::waitForWrites()
{
    if (m_writesNotice) {
        m_writesNotice->raise();
        return;
    }
    if (!m_waitingForWrites) {
        m_waitingForWrites = true;
        PauseTimer::once(writesPollMs, this, [this] { followWrites(); });
    }
}

void VelmoraApp::followWrites()
{
    if (!m_waitingForWrites)
        return; // the user stayed
    if (FileWriter::anyBusy()) {
        // Still under way after a moment: said, with a way to stay.
        showWritesNotice();
        PauseTimer::once(writesPollMs, this, [this] { followWrites(); });
        return;
    }
    m_waitingForWrites = false;
    if (m_writesNotice)
        m_writesNotice->close();
    QCoreApplication::quit(); // on with the quit: what failed meanwhile is asked about there
}

void VelmoraApp::showWritesNotice()
{
    QWidget *parent = QApplication::activeWindow();
    if (!parent && !windows().isEmpty())
        parent = windows().constLast();
    if (m_writesNotice || !parent)
        return; // no window to freeze, or told already
    auto *box = new QMessageBox(QMessageBox::Information, L(u"save.waiting"_s), L(u"save.waiting"_s),
                                QMessageBox::NoButton, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(u"writesNotice"_s);
    box->setInformativeText(L(u"save.waitingInfo"_s));
    QPushButton *stay = box->addButton(L(u"cancel"_s), QMessageBox::RejectRole);
    box->setDefaultButton(stay);
    box->setEscapeButton(stay);
    box->setWindowModality(Qt::WindowModal);
    // Cancel keeps the application open; the writes go on by themselves.
    connect(box, &QMessageBox::buttonClicked, this, [this] { m_waitingForWrites = false; });
    m_writesNotice = box;
    box->open();
}

void VelmoraApp::quitWithoutQuestion()
{
    // Nobody to ask: a sheet's edits are saved as its Save would save them when that needs no decision,
    // else kept as a draft the next start offers; the log says which.
    for (WindowRoot *w : windows()) {
        for (CourtSheetView *sheet : w->findChildren<CourtSheetView *>()) {
            if (!sheet->isVisible() || !sheet->hasUnsavedEdits())
                continue;
            const QByteArray title = sheet->windowTitle().toLocal8Bit();
            const CourtSheetView::Kept kept = sheet->keepEditsWithoutQuestion();
            const QByteArray where = kept.where.toLocal8Bit();
            switch (kept.way) {
            case CourtSheetView::Kept::Way::saved:
                std::fprintf(stderr, "Velmora: the edits of the open sheet \"%s\" were saved at quit.\n",
                             title.constData());
                break;
            case CourtSheetView::Kept::Way::draft:
                std::fprintf(
                    stderr,
                    "Velmora: the edits of the open sheet \"%s\" need the user's decision; they were "
                    "kept as a draft in %s and are offered at the next start.\n",
                    title.constData(), where.constData());
                break;
            case CourtSheetView::Kept::Way::lost:
                m_editsLost = true;
                std::fprintf(stderr,
                             "Velmora: the edits of the open sheet \"%s\" could not be kept (%s) and were "
                             "lost at quit.\n",
                             title.constData(), where.constData());
                break;
            }
        }
    }
    {
        // Nobody is there to answer any more: the saves may wait for other holders of their files.
        const FileLock::WaitHere wait;
        FileWriter::flushAll();
        UnsavedChanges::shared().retryAll();
    }
    leave();
}

void VelmoraApp::leave()
{
    m_quitAnyway = true;
    m_waitingForWrites = false;
    if (m_writesNotice)
        m_writesNotice->close();
    if (m_quitQuestion)
        m_quitQuestion->close();
    const bool kept = UnsavedChanges::shared().keepAll();
    QCoreApplication::exit(kept && !m_editsLost ? 0 : 1);
}

void VelmoraApp::rebuildAll()
{
    for (WindowRoot *w : windows()) {
        installMenu(w);
        w->rebuildAppearance();
    }
    if (m_settings)
        m_settings->rebuild();
    if (m_tray)
        m_tray->retext();
}

void VelmoraApp::installMenu(WindowRoot *window)
{
    // The application's own menu, as the desktop expects it in every window; its texts follow the language.
    auto *bar = new QMenuBar(window);
    QMenu *menu = bar->addMenu(L(u"app"_s));
    QAction *open = menu->addAction(L(u"w.trayOpen"_s), this, [this] { openMainWindow(); });
    open->setShortcut(QKeySequence::New);
    // The court-act, hearing and task commands, then the language and theme choices.
    menu->addSeparator();
    FileMenu::addTo(menu, window, []() -> TaskStore & { return TaskStore::shared(); });
    menu->addSeparator();
    QAction *settings = menu->addAction(L(u"w.settings"_s), this, [this] { showSettings(); });
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setMenuRole(QAction::PreferencesRole);
    menu->addSeparator();
    QAction *close = menu->addAction(L(u"close"_s), window, &QWidget::close);
    close->setShortcut(QKeySequence::Close);
    QAction *quit = menu->addAction(L(u"w.trayQuit"_s), qApp, &QCoreApplication::quit);
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    // The Profile menu acts on this window's profile.
    ProfileServices profiles{[this]() -> WorkspaceManager & { return manager(); },
                             [this]() -> ProfileActions & {
                                 return m_options.actions ? *m_options.actions : ProfileActions::shared();
                             },
                             [this](const QString &id) { openMainWindow(id); },
                             QCoreApplication::arguments()};
    bar->addMenu(new ProfileCommands(ProfileHost::attach(window, std::move(profiles)), bar));
    window->setMenuBar(bar); // the window deletes the bar it had
    // A window on screen already would show the bar at its layout's next turn: shown now, its shortcuts act
    // from the first key (a bar in the desktop's own menu stays hidden).
    if (window->isVisible() && !bar->isNativeMenuBar())
        bar->show();
}
