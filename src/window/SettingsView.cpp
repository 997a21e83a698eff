/*
 * Builds the settings page from top to bottom and connects each control to the SettingsModel it
 * owns, which stores the choice and announces it. Values flow from the model into the controls
 * once, during construction; after that the controls just report what the user does. The backup
 * list works differently: the constructor leaves it empty, and refreshBackups() fills it whenever
 * the page is shown or a backup has been created. Restoring goes past the model to FileOps, with
 * the store the model works on.
 */
#include "SettingsView.h"

#include "FileOpsPanels.h"
#include "L10n.h"
#include "TaskStore.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The font is derived from the parent's font and the colour is fixed in the label's palette, so a
// hint keeps the theme that was current when it was made.
QLabel *hint(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(TextStyles::font(TextStyles::Style::caption, parent->font()));
    label->setWordWrap(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ViewPalette::color(ThemeColors::current().mutedText()));
    label->setPalette(p);
    return label;
}

// The pickers share one grid: their titles in one column, their boxes lined up in the next.
QComboBox *picker(const QString &title, QGridLayout *grid, QWidget *parent)
{
    // An empty QGridLayout already counts one row, so the first picker lands in row 1 and the next
    // two in rows 2 and 3. Reading the count before adding anything keeps the title and its box in
    // the same row.
    const int row = grid->rowCount();
    auto *label = new QLabel(title, parent);
    auto *box = new QComboBox(parent);
    // A mnemonic in the title, if it has one, moves the focus to the box.
    label->setBuddy(box);
    grid->addWidget(label, row, 0, Qt::AlignVCenter);
    grid->addWidget(box, row, 1);
    return box;
}

} // namespace

SettingsView::SettingsView(TaskStore &store, WorkspaceManager *manager, Notifier *notifier, QWidget *parent)
    : QWidget(parent), m_model(store, manager, notifier)
{
    setObjectName(u"settingsView"_s);
    auto *column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignTop);
    auto *pickers = new QGridLayout;
    // The boxes take all spare width; the titles keep what they need.
    pickers->setColumnStretch(1, 1);
    pickers->setHorizontalSpacing(10);
    column->addLayout(pickers);

    m_language = picker(L(u"language"_s), pickers, this);
    m_language->setObjectName(u"languagePicker"_s);
    for (Lang lang : Langs::all())
        m_language->addItem(Langs::name(lang), Langs::code(lang));
    m_language->setCurrentIndex(m_model.languageIndex());
    // The activated signal comes from the user's choice and not from setCurrentIndex(), so showing
    // the stored language writes nothing back. The index is looked up in Langs::all(), which works
    // because the entries were added in that same order; sorting or filtering the box would break
    // the match. The theme and clock pickers follow the same pattern.
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < Langs::all().size())
            m_model.chooseLanguage(Langs::all().at(index));
    });

    m_theme = picker(L(u"theme"_s), pickers, this);
    m_theme->setObjectName(u"themePicker"_s);
    for (AppTheme theme : AppThemes::all())
        m_theme->addItem(AppThemes::name(theme), AppThemes::raw(theme));
    m_theme->setCurrentIndex(m_model.themeIndex());
    connect(m_theme, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < AppThemes::all().size())
            m_model.chooseTheme(AppThemes::all().at(index));
    });

    m_clock = picker(L(u"clock"_s), pickers, this);
    m_clock->setObjectName(u"clockPicker"_s);
    for (ClockStyle style : ClockStyles::offered())
        m_clock->addItem(ClockStyles::name(style), ClockStyles::raw(style));
    // A stored style that is not offered marks no entry.
    m_clock->setCurrentIndex(m_model.clockIndex());
    // The index counts within the offered styles, the list the box was filled from, and not within
    // every style that may be stored.
    connect(m_clock, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < ClockStyles::offered().size())
            m_model.chooseClock(ClockStyles::offered().at(index));
    });
    column->addSpacing(8);

    m_notify = new QCheckBox(L(u"notify"_s), this);
    m_notify->setObjectName(u"notifySwitch"_s);
    m_notify->setChecked(SettingsModel::notify());
    // A change by the user only; showing the window asks nothing.
    connect(m_notify, &QCheckBox::clicked, this, [this](bool on) { m_model.setNotify(on); });
    column->addWidget(m_notify);
    column->addWidget(hint(L(u"notify.hint"_s), this));
    column->addSpacing(4);

    column->addWidget(buildSoonRow());
    column->addWidget(hint(L(u"rem.hint"_s), this));
    column->addSpacing(8);

    auto *heading = new QLabel(L(u"backups"_s), this);
    heading->setFont(TextStyles::font(TextStyles::Style::headline, font()));
    column->addWidget(heading);
    column->addWidget(hint(L(u"backups.hint"_s), this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"backupList"_s);
    // Lets the list widget follow the width of the scroll area and grow in height as
    // refreshBackups() adds rows.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::StyledPanel);
    m_list = new QWidget(scroll);
    // The layout is put on the list widget before setWidget() hands that widget to the scroll
    // area; a layout added afterwards could leave the content without a visible size.
    m_rows = new QVBoxLayout(m_list);
    m_rows->setAlignment(Qt::AlignTop);
    scroll->setWidget(m_list);
    // The list has the column's stretch, so it takes the height the other controls leave over and
    // scrolls beyond that.
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    m_create = new QPushButton(L(u"createNow"_s), this);
    m_create->setObjectName(u"createBackup"_s);
    // createNow() makes the backup and reads the list again, but in the model alone;
    // refreshBackups() is what turns it into rows.
    connect(m_create, &QPushButton::clicked, this, [this] {
        m_model.createNow();
        refreshBackups();
    });
    m_openFolder = new QPushButton(L(u"openFolder"_s), this);
    m_openFolder->setObjectName(u"openBackupFolder"_s);
    connect(m_openFolder, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl::fromLocalFile(TaskStore::backupDir())); });
    buttons->addWidget(m_create);
    buttons->addWidget(m_openFolder);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

// The row is for display: its box is unchecked, disabled and connected to nothing, so it neither
// reads nor writes a setting.
QWidget *SettingsView::buildSoonRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *other = new QCheckBox(L(u"rem.title"_s), row);
    other->setObjectName(u"messengerReminders"_s);
    other->setChecked(false);
    other->setEnabled(false);
    layout->addWidget(other);
    auto *soon = new QLabel(L(u"soon"_s), row);
    soon->setObjectName(u"soonBadge"_s);
    QFont f = TextStyles::font(TextStyles::Style::caption2, font());
    f.setBold(true);
    soon->setFont(f);
    // The desktop's orange, on a capsule of the same at 18 %.
    soon->setStyleSheet(u"QLabel { color: #FF9500; background: rgba(255, 149, 0, 46); border-radius: 8px; "
                        "padding: 2px 7px; }"_s);
    layout->addWidget(soon);
    layout->addStretch(1);
    return row;
}

// Backups may have been added or removed while the page was hidden, so the list is read again at
// each show. This also gives a newly built page its first rows.
void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshBackups();
}

// Goes through the layout and not through the children of m_list, because rows replaced by
// refreshBackups() remain children until their deferred deletion, while the layout holds just the
// current ones. Each button is found by the object name given to it there, so the two names must
// stay equal.
QList<QPushButton *> SettingsView::restoreButtons() const
{
    QList<QPushButton *> out;
    for (int i = 0; i < m_rows->count(); ++i)
        if (QWidget *row = m_rows->itemAt(i)->widget())
            if (auto *b = row->findChild<QPushButton *>(u"restoreBackup"_s))
                out.append(b);
    return out;
}

void SettingsView::refreshBackups()
{
    // The model is read first, since the rows below are built from its copy of the list.
    m_model.reloadBackups();
    // Taking item 0 moves the rest up, so the loop ends with a null item once the layout is empty.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        // takeAt() gives up ownership of the item, and deleting the item does not delete its
        // widget; both have to be released here.
        delete item;
    }
    for (const QString &path : m_model.backups()) {
        auto *row = new QWidget(m_list);
        row->setObjectName(u"backupRow"_s);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->addWidget(new QLabel(QFileInfo(path).fileName(), row), 1);
        auto *restore = new QPushButton(L(u"restore"_s), row);
        restore->setObjectName(u"restoreBackup"_s);
        // The same confirmation and restore as the sidebar's backups menu. The list is left as it is after a
        // restore: it is read again when the window is next shown.
        const QPointer<TaskStore> store(&m_model.store());
        // The path is captured by value because the model's list is replaced at the next reload.
        // The store is held through a QPointer, so a click after the store is gone does nothing.
        connect(restore, &QPushButton::clicked, this, [this, store, path] {
            if (store)
                FileOps::confirmRestore(*store, path, window());
        });
        layout->addWidget(restore);
        m_rows->addWidget(row);
    }
}
