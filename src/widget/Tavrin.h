#pragma once

#include "WidgetExtension.h"

// The task-matrix widget: the open tasks of the local database by quadrant; a click on a task completes it.
class Tavrin : public WidgetDescriptor
{
public:
    static const QString kindName; // "Tavrin"

    QString kind() const override { return kindName; }
    QString displayName() const override;
    QString description() const override;
    QList<WidgetFamily> supportedFamilies() const override;
    std::unique_ptr<WidgetTimelineProvider> makeProvider() const override;
    QWidget *makeView(const WidgetEntryPtr &entry, WidgetFamily family, IntentRunner &runner,
                      QWidget *parent) const override;
    QColor containerBackground() const override;
    bool isDark() const override;
};
