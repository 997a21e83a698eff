#pragma once

#include "TestMain.h"

#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/types.h>

// The signals a logout, a terminal or `kill` sends, each of which must end a program through its orderly
// quit.
namespace SignalQuit {

inline void addRows()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// Sends the signal and tells whether the program then ended as a normal quit does: by itself, with exit code
// 0.
inline bool endsInOrder(QProcess &program, int signal)
{
    return ::kill(pid_t(program.processId()), signal) == 0 &&
           program.waitForFinished(TestMain::hangGuardMs) && program.exitStatus() == QProcess::NormalExit &&
           program.exitCode() == 0;
}

} // namespace SignalQuit
