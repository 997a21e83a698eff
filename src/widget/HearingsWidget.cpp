/*
 * Joins the parts of the hearings widget: HProvider supplies the entries, and makeView() turns one
 * into a HearingsWidgetView dressed in the palette and direction of WidgetLook. The object holds
 * no state of its own, so texts and colours are asked for anew at each call.
 */
#include "HearingsWidget.h"

#include "HProvider.h"
#include "HearingsWidgetView.h"
#include "L10n.h"
#include "WidgetLook.h"

const QString HearingsWidget::kindName = QStringLiteral("HearingsWidget");

QString HearingsWidget::displayName() const
{
    return L(QStringLiteral("w.hearings"));
}

QString HearingsWidget::description() const
{
    return L(QStringLiteral("w.hDesc"));
}

QList<WidgetFamily> HearingsWidget::supportedFamilies() const
{
    return {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge};
}

std::unique_ptr<WidgetTimelineProvider> HearingsWidget::makeProvider() const
{
    return std::make_unique<HProvider>();
}

QWidget *HearingsWidget::makeView(const WidgetEntryPtr &entry, WidgetFamily family, IntentRunner &,
                                  QWidget *parent) const
{
    // A null entry or one of another type gives a null pointer here, and the view then shows its
    // line for no hearings.
    const auto *hearings = dynamic_cast<const HEntry *>(entry.get());
    // The view builds its rows while it is constructed, so this local need not outlive the call.
    const HEntry empty(QDateTime(), {});
    auto *view = new HearingsWidgetView(hearings ? *hearings : empty, family, parent);
    view->setPalette(WidgetLook::palette());
    view->setLayoutDirection(WidgetLook::direction());
    return view;
}

QColor HearingsWidget::containerBackground() const
{
    return WidgetLook::containerBackground();
}

bool HearingsWidget::isDark() const
{
    return WidgetLook::isDark();
}
