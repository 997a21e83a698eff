/*
 * A tool button whose menu is built from the model's entries and whose choices end in perform,
 * which passes them on to the store, the FileOps functions or the desktop. The menu is filled once
 * at construction, without icons, and again on each opening. The remaining code fits the title to
 * the width: m_title keeps it whole, while text() may hold a shortened form.
 */
#include "BackupMenu.h"

#include "FileOpsPanels.h"
#include "Icons.h"
#include "L10n.h"
#include "TaskStore.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QDesktopServices>
#include <QMenu>
#include <QResizeEvent>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {
QIcon symbolIcon(const QString &symbol)
{
    // Recent backups, for example, carry no symbol and get a null icon.
    if (symbol.isEmpty())
        return {};
    return TintedIcon::icon(symbol, ViewPalette::color(ThemeColors::current().primaryInk), 16);
}
} // namespace

BackupMenu::BackupMenu(TaskStore &store, QWidget *parent) : QToolButton(parent), m_store(store)
{
    setObjectName(u"backupMenu"_s);
    m_title = L(u"backups"_s);
    setText(m_title);
    setAccessibleName(m_title);
    setIcon(TintedIcon::icon(u"externaldrive.badge.checkmark"_s,
                             ViewPalette::color(ThemeColors::current().primaryInk), 16));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setMenu(new QMenu(this));
    // The items' icons are drawn from the first opening on, not while the window is being built.
    connect(menu(), &QMenu::aboutToShow, this, [this] {
        m_opened = true;
        rebuildMenu();
    });
    // Gives the menu its entries before it is first opened; m_opened is still false here, so no
    // icon is drawn.
    rebuildMenu();
}

void BackupMenu::rebuildMenu()
{
    QMenu *m = menu();
    m->clear();
    for (const BackupMenuModel::Entry &entry : BackupMenuModel::build(TaskStore::backups()))
        add(m, entry);
}

void BackupMenu::add(QMenu *menu, const BackupMenuModel::Entry &entry)
{
    using Kind = BackupMenuModel::Entry::Kind;
    switch (entry.kind) {
    case Kind::divider:
        menu->addSeparator();
        return;
    case Kind::submenu: {
        // A submenu's children go through this same method, so entries may nest to any depth.
        QMenu *sub = menu->addMenu(m_opened ? symbolIcon(entry.symbol) : QIcon(), entry.title);
        for (const BackupMenuModel::Entry &child : entry.children)
            add(sub, child);
        return;
    }
    case Kind::item:
        break;
    }
    QAction *a = menu->addAction(m_opened ? symbolIcon(entry.symbol) : QIcon(), entry.title);
    a->setEnabled(entry.enabled);
    a->setData(entry.path);
    // Copied for the lambda to capture by value: the entry belongs to a temporary list in
    // rebuildMenu that is gone by the time the item is triggered.
    const BackupMenuModel::Action action = entry.action;
    const QString path = entry.path;
    connect(a, &QAction::triggered, this, [this, action, path] { perform(action, path); });
}

void BackupMenu::perform(BackupMenuModel::Action action, const QString &path)
{
    using Action = BackupMenuModel::Action;
    switch (action) {
    case Action::none:
        return;
    case Action::toFolder:
        FileOps::backupToFolder(m_store, window());
        return;
    case Action::restoreFile:
        FileOps::restoreFromFile(m_store, window());
        return;
    case Action::quick:
        m_store.makeBackup(); // reports by toast
        return;
    // The only action that uses the path; the others ignore it.
    case Action::restoreRecent:
        FileOps::confirmRestore(m_store, path, window());
        return;
    case Action::showFolder:
        QDesktopServices::openUrl(QUrl::fromLocalFile(TaskStore::backupDir()));
        return;
    }
}

QSize BackupMenu::sizeHint() const
{
    // As wide as the whole title needs, whatever part of it is shown.
    const QFontMetrics fm = fontMetrics();
    QSize s = QToolButton::sizeHint();
    // The base hint measures the text now shown, so its width is swapped for the whole title's: a
    // hint of 100 with 60 of shown text and a title of 90 gives 130. Without this a shortened
    // button would ask for too little room to show its title again.
    s.rwidth() += fm.horizontalAdvance(m_title) - fm.horizontalAdvance(text());
    return s;
}

QSize BackupMenu::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    QSize s = QToolButton::sizeHint();
    s.rwidth() += fm.horizontalAdvance(m_title.left(3) + QChar(0x2026)) - fm.horizontalAdvance(text());
    // For a very short title, three letters and an ellipsis can be wider than the title itself;
    // the bound keeps the minimum from passing the preferred size.
    return s.boundedTo(sizeHint());
}

void BackupMenu::resizeEvent(QResizeEvent *event)
{
    QToolButton::resizeEvent(event);
    const QFontMetrics fm = fontMetrics();
    // What the button needs besides its text, measured before setText changes either term. At a
    // width of 100 with 40 of this, the title is cut to fit 60.
    const int chrome = QToolButton::sizeHint().width() - fm.horizontalAdvance(text());
    const QString shown = width() >= sizeHint().width()
                              ? m_title
                              : fm.elidedText(m_title, Qt::ElideRight, qMax(0, width() - chrome));
    // Setting the text makes the layout ask for sizes again, so an unchanged text is left alone.
    // The tooltip holds the whole title only while the button shows less.
    if (shown != text()) {
        setText(shown);
        setToolTip(shown == m_title ? QString() : m_title);
    }
}
