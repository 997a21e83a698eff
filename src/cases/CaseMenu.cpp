/*
 * Fills a caller's menu with the actions on one case. Entries are added through one helper in the
 * order they are shown, and a click runs a handler that holds its own copies of what it needs, so
 * neither the case nor the actions passed in have to outlive the call.
 */
#include "CaseMenu.h"

#include "CaseStore.h"
#include "CopyToProfileMenu.h"
#include "CourtController.h"
#include "L10n.h"

#include <QMenu>

using namespace Qt::Literals::StringLiterals;

void CaseMenu::fill(QMenu &menu, const CourtCase &c, const CaseActions &actions)
{
    // Guarded pointers turn null if their object is destroyed while the menu is open, so a handler
    // tests its pointer before use.
    const QPointer<CourtController> court = actions.court;
    const QPointer<CaseStore> store = actions.store;
    const QUuid id = c.id;
    auto add = [&menu](const QString &key, const QString &title, auto action) {
        QAction *a = menu.addAction(title);
        a->setData(key);
        // With the menu as context, the connection ends when the menu is destroyed.
        QObject::connect(a, &QAction::triggered, &menu, action);
        return a;
    };
    const QString more = u"\u2026"_s;

    add(u"case.open"_s, L(u"case.open"_s), [court, id] {
        if (court)
            court->setSheet(CourtSheet::detail(id));
    });
    if (!c.attachments.isEmpty()) {
        // Acts are appended as they are applied: the last one is the newest.
        add(u"case.openAct"_s, L(u"case.openAct"_s), [court, act = c.attachments.last()] {
            if (court)
                court->open(act); // runs on by itself; the menu does not wait for it
        });
    }
    menu.addSeparator();
    add(u"act.file"_s, L(u"act.file"_s) + more, [court, id] {
        if (court)
            court->pickFiles(id);
    });
    add(u"act.link"_s, L(u"act.link"_s) + more, [court, id] {
        if (court)
            court->setSheet(CourtSheet::link(id));
    });
    add(u"act.text"_s, L(u"act.text"_s) + more, [court, id] {
        if (court)
            court->setSheet(CourtSheet::text(id));
    });
    add(u"act.manualHearing"_s, L(u"act.manualHearing"_s), [court, id] {
        if (court)
            court->manual(id);
    });
    menu.addSeparator();
    // Key and title reflect the state when the menu is filled; the click passes just the id.
    const QString archiveKey = c.archived ? u"case.unarchive"_s : u"case.archive"_s;
    add(archiveKey, L(archiveKey), [store, id] {
        if (store)
            store->toggleArchive(id);
    });
    CopyToProfileMenu::addTo(menu, {c}, actions);
    menu.addSeparator();
    // Takes a copy of the whole case, which confirmDelete is given in place of an id.
    QAction *remove = add(u"delete"_s, L(u"delete"_s), [court, c] {
        if (court)
            court->confirmDelete(c);
    });
    // Shown in the warning colour of the style where it has one.
    remove->setProperty("destructive", true);
}
