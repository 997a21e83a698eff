/*
 * Offers the cases of a menu to the user's other profiles. targets() works out the destinations
 * and their titles, and addTo() makes an action for each that calls the copy callback with the
 * cases and the destination's id. The workspace open in the court controller decides which profile
 * is left out.
 */
#include "CopyToProfileMenu.h"

#include "CourtController.h"
#include "L10n.h"
#include "WorkspaceManager.h"

#include <QMenu>

using namespace Qt::Literals::StringLiterals;

QList<CopyToProfileMenu::Target> CopyToProfileMenu::targets(const WorkspaceManager &manager,
                                                            const QString &currentId)
{
    QStringList ids{Workspace::localID};
    for (const SavedProfile &p : manager.profiles())
        ids.append(p.id());
    QList<Target> out;
    for (const QString &id : ids) {
        if (id == currentId)
            continue;
        // An id that matches no saved profile keeps this name.
        QString name = L(u"prof.local"_s);
        for (const SavedProfile &p : manager.profiles()) {
            if (p.id() == id) {
                name = p.email;
                break;
            }
        }
        out.append({id, name + u"  \u00B7  "_s + manager.subtitle(id)});
    }
    return out;
}

bool CopyToProfileMenu::addTo(QMenu &menu, const QList<CourtCase> &cases, const CaseActions &actions)
{
    const QString title = L(u"case.copyTo"_s);
    Workspace *current = actions.court ? actions.court->workspace() : nullptr;
    // The open workspace is needed too: its id tells targets() what to skip.
    if (!actions.manager || !actions.copyToProfile || !current) {
        QAction *entry = menu.addAction(title);
        entry->setData(u"case.copyTo"_s);
        entry->setEnabled(false);
        return true;
    }
    const QList<Target> list = targets(*actions.manager, current->id());
    if (list.isEmpty())
        return false;
    QMenu *sub = menu.addMenu(title);
    sub->menuAction()->setData(u"case.copyTo"_s);
    for (const Target &t : list) {
        QAction *item = sub->addAction(t.title);
        item->setData(t.id);
        const CaseActions::CopyToProfile copy = actions.copyToProfile;
        // The callback, cases and id are captured by value, so the action does not need addTo()'s
        // arguments to live on.
        QObject::connect(item, &QAction::triggered, sub, [copy, cases, id = t.id] { copy(cases, id); });
    }
    return true;
}
