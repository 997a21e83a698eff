#pragma once

#include "HearingsWidget.h"
#include "Tavrin.h"
#include "WidgetExtension.h"

#include <QObject>

// The plug-in's entry point: the hearings widget, then the task-matrix widget, and the intents of their
// views.
class VelmoraWidgets : public QObject, public WidgetExtension
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WidgetExtension_iid FILE "tavrin.json")
    Q_INTERFACES(WidgetExtension)
public:
    QList<const WidgetDescriptor *> widgets() const override;
    bool perform(const WidgetIntent &intent) override;

private:
    HearingsWidget m_hearings;
    Tavrin m_tasks;
};
