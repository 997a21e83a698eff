#pragma once

#include <QProxyStyle>

// The Fusion style as the views want it: a checked menu item shows a check mark in the theme's ink and an
// unchecked one nothing, instead of a box on every item of a choice such as the language or the theme (and
// the same check for the items of an exclusive group).
class ViewStyle : public QProxyStyle
{
public:
    ViewStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};
