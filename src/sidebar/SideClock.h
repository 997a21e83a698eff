#pragma once

#include "ClockStyle.h"
#include "Lang.h"
#include "WakeTimer.h"

#include <QPointer>
#include <QWidget>

class AnalogClock;
class FlipClock;
class RetroClock;

// The live desk clock beside the sidebar's date: the face named by the shared "clock" setting, ticking on the
// second (on the minute for a face without seconds), each tick repainting only what changed. It runs left to
// right in every language and stops ticking while hidden.
class SideClock : public QWidget
{
    Q_OBJECT
public:
    explicit SideClock(QWidget *parent = nullptr);

    // The face on show, none for "off".
    std::optional<ClockStyle> face() const { return m_face; }
    QWidget *faceWidget() const { return m_faceWidget; }
    // Reads the setting and the time again and redraws what changed; the timer calls it.
    void tick();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setFace(std::optional<ClockStyle> face);
    // The time on the face, in the language last read.
    void showTime();
    void arm();

    std::optional<ClockStyle> m_face;
    Lang m_lang = Lang::en;
    QPointer<QWidget> m_faceWidget;
    WakeTimer m_timer;
};
