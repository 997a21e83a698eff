/*
 * Joins the task widget's parts for the host: texts looked up by key, a fresh provider per
 * request, and a view whose look comes from WidgetLook.
 */
#include "Tavrin.h"

#include "L10n.h"
#include "Provider.h"
#include "WidgetLook.h"
#include "WidgetView.h"

const QString Tavrin::kindName = QStringLiteral("Tavrin");

QString Tavrin::displayName() const
{
    return L(QStringLiteral("app"));
}

QString Tavrin::description() const
{
    return L(QStringLiteral("w.desc"));
}

QList<WidgetFamily> Tavrin::supportedFamilies() const
{
    return WidgetFamilies::all();
}

std::unique_ptr<WidgetTimelineProvider> Tavrin::makeProvider() const
{
    return std::make_unique<Provider>();
}

QWidget *Tavrin::makeView(const WidgetEntryPtr &entry, WidgetFamily family, IntentRunner &runner,
                          QWidget *parent) const
{
    // The host passes entries by their base type; a null entry or one of another type fails the
    // cast and is shown as an empty task list.
    const auto *tasks = dynamic_cast<const Entry *>(entry.get());
    const Entry empty(QDateTime(), {});
    auto *view = new WidgetView(tasks ? *tasks : empty, family, runner, parent);
    view->setPalette(WidgetLook::palette());
    view->setLayoutDirection(WidgetLook::direction());
    return view;
}

QColor Tavrin::containerBackground() const
{
    return WidgetLook::containerBackground();
}

bool Tavrin::isDark() const
{
    return WidgetLook::isDark();
}
