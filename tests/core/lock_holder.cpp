// A process that holds a store file's lock for the tests, the way another writer would:
//   lock_holder PATH
// takes the lock of PATH (by whatever way PATH reaches the file), prints "held" (or "failed" and why), keeps
// it until a line comes on its input, then lets go and ends.
#include "FileLock.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2)
        return 2;
    const FileLock lock(args.at(1));
    if (!lock.isLocked()) {
        std::printf("failed %s\n", qPrintable(lock.error()));
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    std::string release;
    std::getline(std::cin, release);
    return 0;
}
