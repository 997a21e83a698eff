#pragma once

// A daemon a test starts for itself (a session bus, a keyring) must end with the test however the test ends:
// a crash, an abort or ctest's timeout runs no destructor, and a daemon left behind keeps its bus alive and
// the output ctest reads open, so ctest would wait for it for ever. The kernel ends the child instead.

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace TiedToTest {

// Call before start(), on the thread that lives as long as the test (the kernel watches the starting thread).
inline void tie(QProcess &process)
{
    const pid_t test = getpid();
    process.setChildProcessModifier([test] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != test) // the test ended before the line above took effect
            _exit(1);
    });
}

} // namespace TiedToTest
