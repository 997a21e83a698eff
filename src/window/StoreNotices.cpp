/*
 * Shows warnings about data that could not be saved and about files that were kept aside, driven
 * by the change signals of two shared objects, UnsavedChanges and KeptFiles. The save warning is
 * one lasting banner whose text is replaced, while the banners for kept files are deleted and
 * built again at each change. Both paths end in updateVisibility(), which hides the whole widget
 * when there is nothing to tell.
 */
#include "StoreNotices.h"

#include "Banner.h"
#include "FileStore.h"
#include "KeptFiles.h"
#include "L10n.h"
#include "ThemeColors.h"
#include "UnsavedChanges.h"
#include "ViewPalette.h"
#include "WidgetCourtDialogs.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString warningIcon = u"exclamationmark.triangle.fill"_s;

QColor warningColor()
{
    return ViewPalette::color(ThemeColors::current().warning);
}

// Appends the button after what the banner already holds. The cast is not checked at run time, so
// it depends on Banner using a QHBoxLayout.
QPushButton *addButton(Banner *banner, const QString &text)
{
    auto *button = new QPushButton(text, banner);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    static_cast<QHBoxLayout *>(banner->layout())->addWidget(button, 0, Qt::AlignVCenter);
    return button;
}
} // namespace

StoreNotices::StoreNotices(QWidget *parent)
    : QWidget(parent), m_save(new Banner(warningIcon, warningColor(), QString(), this)),
      m_kept(new QWidget(this)), m_keptColumn(new QVBoxLayout(m_kept))
{
    setObjectName(u"storeNotices"_s);
    m_save->setObjectName(u"saveNotice"_s);
    m_kept->setObjectName(u"keptNotices"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_save);
    column->addWidget(m_kept);
    m_keptColumn->setContentsMargins(0, 0, 0, 0);
    m_keptColumn->setSpacing(8);

    connect(&UnsavedChanges::shared(), &UnsavedChanges::changed, this, &StoreNotices::followSaves);
    connect(&KeptFiles::shared(), &KeptFiles::changed, this, &StoreNotices::followKept);
    // The signals report later changes only; these two calls show what had already gone wrong
    // before this widget existed.
    followSaves();
    followKept();
}

// The banners are read from the widget tree, so there is no separate list to keep in step. They
// must therefore stay direct children of m_kept.
QList<Banner *> StoreNotices::keptNotices() const
{
    return m_kept->findChildren<Banner *>(QString(), Qt::FindDirectChildrenOnly);
}

void StoreNotices::followSaves()
{
    const UnsavedChanges &unsaved = UnsavedChanges::shared();
    m_save->set(warningIcon, warningColor(), unsaved.message());
    m_save->setVisible(!unsaved.isEmpty());
    updateVisibility();
}

void StoreNotices::followKept()
{
    // Deletes at once and not later, so the old banners have left both the layout and
    // keptNotices() before new ones are added.
    qDeleteAll(keptNotices());
    for (const QString &path : KeptFiles::shared().paths()) {
        // A copy of what an earlier quit could not save, or a damaged file set aside.
        const QString title =
            FileStore::isUnsavedCopy(path) ? L(u"store.keptUnsaved"_s) : L(u"store.keptAside"_s);
        auto *banner =
            new Banner(warningIcon, warningColor(), title + u'\n' + QDir::toNativeSeparators(path), m_kept);
        banner->setObjectName(u"keptNotice"_s);
        QPushButton *show = addButton(banner, L(u"showInFolder"_s));
        show->setObjectName(u"showKept"_s);
        // The path is captured by value, as the list it comes from may have changed by the time of
        // the click.
        connect(show, &QPushButton::clicked, this, [path] { WidgetCourtDialogs::revealPath(path); });
        QPushButton *close = addButton(banner, L(u"close"_s));
        close->setObjectName(u"dismissKept"_s);
        // Queued: the banner that holds the button goes with the list.
        connect(
            close, &QPushButton::clicked, this, [path] { KeptFiles::shared().dismiss(path); },
            Qt::QueuedConnection);
        m_keptColumn->addWidget(banner);
    }
    // An empty container is hidden so that the column does not add its 8 pixels of spacing below
    // the save banner.
    m_kept->setVisible(!KeptFiles::shared().paths().isEmpty());
    updateVisibility();
}

// Asks the two sources and not the child widgets, because isVisible() is false for a child while
// its parent is hidden, and the widget could then never show itself again.
void StoreNotices::updateVisibility()
{
    setVisible(!UnsavedChanges::shared().isEmpty() || !KeptFiles::shared().paths().isEmpty());
}
