// The desktop widget host with the real plug-in, both widgets placed, over a local database of 10,000 cases:
// the CPU of the whole process for one save of the application (the case file replaced, the host told by its
// folder watch, every widget reloaded), on an ordinary refresh and on the day's first one (no backup yet
// today), and what the host keeps resident afterwards. Targets: at most 50 ms of CPU per save and 80 MB
// resident.
#include "AppPaths.h"
#include "BenchCases.h"
#include "BenchHome.h"
#include "CaseStore.h"
#include "Clock.h"
#include "FileStore.h"
#include "HProvider.h"
#include "IsoDate.h"
#include "NextHearings.h"
#include "RecordCoder.h"
#include "Settings.h"
#include "TaskStore.h"
#include "WidgetHost.h"
#include "WidgetInstance.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

constexpr int count = 10000;

QString g_versions; // two versions of the case file, outside the storage root
int g_flip = 0;

double statusMB(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ':';
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0; // kB
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs the event loop until `done` holds, woken only by the host's own events.
bool runUntil(WidgetHost &host, const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(60000);
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(&host, &WidgetHost::reloaded, &loop, check);
    for (WidgetInstance *i : host.instances())
        QObject::connect(i, &WidgetInstance::timelineApplied, &loop, check);
    if (!done())
        loop.exec();
    return done();
}

// The request whose answer each widget shows last: an answer is shown only when it answers the latest one.
QHash<const WidgetInstance *, quint64> g_answered;

void watch(const WidgetHost &host)
{
    for (const WidgetInstance *i : host.instances())
        QObject::connect(i, &WidgetInstance::timelineApplied, i, [i] { g_answered[i] = i->generation(); });
}

// Every widget has the answer to its latest request.
bool settled(const WidgetHost &host)
{
    for (const WidgetInstance *i : host.instances())
        if (g_answered.value(i) != i->generation())
            return false;
    return true;
}

// The application's save: the other version of the file put in place atomically, as a store writes it.
void save()
{
    const QString source = g_versions + (g_flip++ % 2 ? u"/a.json" : u"/b.json");
    const QString target = AppPaths::container() + u"/cases.json";
    const QString aside = target + u".saving";
    QFile::remove(aside);
    QFile::copy(source, aside);
    QFile::remove(target);
    QFile::rename(aside, target);
}

// One save and everything the host does about it: the reload its folder watch asks for, and any reload that
// follows within the next second.
void saveAndSettle(WidgetHost &host, benchmark::State *state = nullptr)
{
    const int reloads = host.reloads();
    if (state)
        state->PauseTiming(); // the application's work, not the host's
    save();
    if (state)
        state->ResumeTiming();
    runUntil(host, [&] { return host.reloads() > reloads && settled(host); });
    QEventLoop quiet;
    QTimer::singleShot(1000, &quiet, &QEventLoop::quit);
    quiet.exec();
    runUntil(host, [&] { return settled(host); });
}

WidgetHost &host()
{
    static WidgetHost *h = [] {
        auto *made = new WidgetHost();
        made->setPlacementsFile(AppPaths::container() + u"/../widgets.json");
        QString error;
        if (!made->load(QStringLiteral(TAVRIN_PLUGIN_PATH), &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        made->restore();
        watch(*made);
        runUntil(*made, [made] {
            for (const WidgetInstance *i : made->instances())
                if (i->timelinesApplied() == 0)
                    return false;
            return true;
        });
        runUntil(*made, [made] { return settled(*made); });
        return made;
    }();
    return *h;
}

void report(benchmark::State &state)
{
    state.counters["rssMB"] = statusMB("VmRSS");
    state.counters["peakMB"] = statusMB("VmHWM");
}

void BM_SaveReload(benchmark::State &state)
{
    WidgetHost &h = host();
    Settings::group().setValue(u"lastBackup"_qs, QString::fromLatin1(IsoDate::format(Clock::now())));
    saveAndSettle(h);
    resetPeak();
    for (auto _ : state)
        saveAndSettle(h, &state);
    report(state);
}

// The day's first refresh: no backup made yet today.
void BM_FirstReloadOfDay(benchmark::State &state)
{
    WidgetHost &h = host();
    saveAndSettle(h);
    resetPeak();
    for (auto _ : state) {
        state.PauseTiming();
        Settings::group().remove(u"lastBackup"_qs);
        state.ResumeTiming();
        saveAndSettle(h, &state);
    }
    report(state);
}

// The hearings widget's read of the changed case file alone, on this thread, as a reload reads it.
void BM_ReadNextHearings(benchmark::State &state)
{
    const QString path = AppPaths::container() + u"/cases.json";
    qsizetype shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Touched, so that its stamp changed: the reader reads it again.
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(1),
                         QFileDevice::FileModificationTime);
        file.close();
        state.ResumeTiming();
        shown = NextHearings::all(HProvider::limit).size();
    }
    state.counters["shown"] = double(shown);
}

} // namespace

BENCHMARK(BM_SaveReload)->MeasureProcessCPUTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstReloadOfDay)->MeasureProcessCPUTime()->Iterations(4)->Unit(benchmark::kMillisecond);
// Last: the reader's own buffers in this process would count in the host's memory above.
BENCHMARK(BM_ReadNextHearings)->MeasureProcessCPUTime()->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    WidgetHost::limitMemory(); // as the host program starts
    QTemporaryDir home;
    BenchHome::use(home);
    QApplication app(argc, argv);

    g_versions = home.path() + u"/versions";
    QDir().mkpath(g_versions);
    {
        // Hearings from today on, some postponed, some cases archived; the second version has one edit.
        BenchCases::Shape shape{.base = Clock::startOfToday().toUTC(), .postponedAndArchived = true};
        QList<CourtCase> cases = BenchCases::make(count, shape);
        FileStore::writeAtomically(g_versions + u"/a.json", RecordCoder::encodeCases(cases));
        cases[count / 2].notes += u" (edited)";
        FileStore::writeAtomically(g_versions + u"/b.json", RecordCoder::encodeCases(cases));
        FileStore::writeAtomically(AppPaths::container() + u"/tasks.json",
                                   RecordCoder::encodeTasks(TaskStore::sample()));
        QFile::copy(g_versions + u"/a.json", AppPaths::container() + u"/cases.json");
        Settings::group().setValue(u"lastBackup"_qs, QString::fromLatin1(IsoDate::format(Clock::now())));
    }
    malloc_trim(0); // what making the files took is not the host's

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
