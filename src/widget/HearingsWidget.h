/*
 * Describes the hearings widget to its host: a fixed kind, texts to show, the sizes offered, and
 * factories for the timeline provider and the view.
 */
#pragma once

#include "WidgetExtension.h"

// The upcoming-hearings widget: the next hearings of every profile together.
class HearingsWidget : public WidgetDescriptor
{
public:
    static const QString kindName; // "HearingsWidget"

    QString kind() const override { return kindName; }
    QString displayName() const override;
    QString description() const override;
    QList<WidgetFamily> supportedFamilies() const override;
    std::unique_ptr<WidgetTimelineProvider> makeProvider() const override;
    // Accepts any entry, even a null one; `runner` is not used.
    QWidget *makeView(const WidgetEntryPtr &entry, WidgetFamily family, IntentRunner &runner,
                      QWidget *parent) const override;
    QColor containerBackground() const override;
    bool isDark() const override;
};
