// A process that edits "tasks.json" through the real store, for the tests of several writers at once:
//   task_writer tick|hold|toggle|remove ID...
// "tick" marks each task done with one long-lived store (the application's way), "hold" too, but its first
// save stops once it has read the file again, says "holding" and goes on at the next line on its input;
// "toggle" marks each with a store of its own per task (a widget's button), "remove" deletes each with one
// long-lived store. It opens the file, prints "ready", waits for a line on its input (the test starts the
// writers when it wants), then edits the tasks in turn and prints the id of every edit that was written. It
// says "waiting" whenever it finds the file held by another writer.
#include "FileLock.h"
#include "FileStore.h"
#include "TaskStore.h"
#include "ToggleTask.h"
#include "UuidText.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return 2;
    const QString mode = args.at(1);
    const QStringList ids = args.mid(2);
    // Only a hang ends the wait for the other writers; how long they take is no matter here.
    FileLock::setWaitLimit(120'000);
    FileStore::setOwner(mode != QLatin1String("toggle"));

    const auto say = [](const char *line) {
        std::puts(line);
        std::fflush(stdout);
    };
    FileLock::setWaitHook([&] { say("waiting"); });
    TaskStore store(TaskStore::defaultFile);
    if (mode == QLatin1String("hold")) {
        store.setSaveGate([&](const QString &) {
            store.setSaveGate({});
            say("holding");
            std::string release;
            std::getline(std::cin, release);
        });
    }
    say("ready");
    std::string go;
    if (!std::getline(std::cin, go))
        return 3;

    for (const QString &text : ids) {
        const std::optional<QUuid> id = UuidText::parse(text);
        if (!id)
            return 4;
        bool written = false;
        if (mode == QLatin1String("toggle")) {
            written = ToggleTask::perform(text);
        } else if (mode == QLatin1String("tick") || mode == QLatin1String("hold")) {
            store.toggle(*id);
            written = store.saveError().isEmpty();
        } else if (mode == QLatin1String("remove")) {
            store.remove(*id);
            written = store.saveError().isEmpty();
        }
        if (written)
            say(text.toLatin1().constData());
    }
    return 0;
}
