#pragma once

#include "WebActViews.h"

#include <QObject>

// The in-app browser's web engine as a plug-in, loaded by WebActEngine on first use.
class WebActPlugin : public QObject, public WebActViews
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebActViews_iid FILE "browser.json")
    Q_INTERFACES(WebActViews)
public:
    View *create(const QUrl &url, const Handlers &handlers, QWidget *parent) override;
};
