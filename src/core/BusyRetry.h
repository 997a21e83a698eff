#pragma once

#include <QObject>

#include <functional>

class PauseTimer;

// Saves a store again shortly after another process held its file, and again after that, until the save
// lands: nothing waits for the holder on the main thread, and the edit is not left for the next one.
class BusyRetry : public QObject
{
public:
    // How soon a save refused because another process held the file is tried again.
    static constexpr int pauseMs = 250;

    // `save` runs at the end of each pause while `unsaved` says the store still has something to write.
    BusyRetry(std::function<void()> save, std::function<bool()> unsaved, QObject *parent);
    // Starts the pause unless one runs.
    void arm();

private:
    PauseTimer *m_pause;
};
