#pragma once

#include "WebActViews.h"

// The web views made in the same program: what the browser plug-in hands out, and what tests link directly.
class WebActViewMaker : public WebActViews
{
public:
    View *create(const QUrl &url, const Handlers &handlers, QWidget *parent) override;
};
