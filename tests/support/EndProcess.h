#pragma once

#include "TestMain.h"

#include <QProcess>

// Ends a program the test started: asked first, so that it can tidy up as on a real quit, and killed only
// when it does not end within the hang guard.
inline void endProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(TestMain::hangGuardMs)) {
        process.kill();
        process.waitForFinished(TestMain::hangGuardMs);
    }
}
