#pragma once

#include "UpcomingHearing.h"
#include "WidgetExtension.h"

// The hearings widget's entry: at most HProvider::limit upcoming hearings of every profile, by date.
struct HEntry : WidgetEntry
{
    HEntry(QDateTime at, QList<UpcomingHearing> list) : WidgetEntry(std::move(at)), items(std::move(list)) {}
    QList<UpcomingHearing> items;
};
