// The real application at rest with a local database of 10,000 cases, once per desk clock face and with the
// clock off: the CPU the whole process uses while nobody touches it, and how often its threads wake. The
// application is started as a user would start it (its own program, its own home) on the platform of this
// run (run it under a virtual display), left to settle, then watched from outside. Target: at most 0.1 % of
// one core with a clock showing.
//
// Each face runs for PELLANOR_IDLE_SECONDS (60 unless set) after PELLANOR_IDLE_SETTLE seconds (20);
// PELLANOR_IDLE_PROGRAM names another build of the program to compare with.
#include "AppPaths.h"
#include "BenchCases.h"
#include "BenchHome.h"
#include "CaseStore.h"
#include "ClockStyle.h"
#include "IsoDate.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int count = 10000;

int seconds(const char *variable, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(variable, &ok);
    return ok && v > 0 ? v : fallback;
}

// User and system time of the whole process, its ended threads included, in clock ticks.
qint64 cpuTicks(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = f.readAll();
    // The fields after the command's name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

// Run time in nanoseconds and voluntary context switches (a thread that slept and was woken), by thread.
using ThreadTimes = QHash<QString, std::pair<qint64, qint64>>;

ThreadTimes threadTimes(qint64 pid)
{
    ThreadTimes out;
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &t : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        qint64 ns = 0, wakes = 0;
        QFile s(base + u'/' + t + u"/schedstat");
        if (s.open(QIODevice::ReadOnly))
            ns = s.readAll().split(' ').value(0).toLongLong();
        QFile st(base + u'/' + t + u"/status");
        if (st.open(QIODevice::ReadOnly))
            for (const QByteArray &l : st.readAll().split('\n'))
                if (l.startsWith("voluntary_ctxt_switches:"))
                    wakes = l.mid(24).trimmed().toLongLong();
        out.insert(t, {ns, wakes});
    }
    return out;
}

// What the threads living at the end did since `before` (a thread that ended meanwhile is not counted).
std::pair<qint64, qint64> since(const ThreadTimes &before, const ThreadTimes &after)
{
    qint64 ns = 0, wakes = 0;
    for (auto it = after.begin(); it != after.end(); ++it) {
        const auto was = before.value(it.key(), {0, 0});
        ns += it->first - was.first;
        wakes += it->second - was.second;
    }
    return {ns, wakes};
}

void BM_Idle(benchmark::State &state)
{
    const auto style = ClockStyle(state.range(0));
    ClockStyles::store(style);
    const int settle = seconds("PELLANOR_IDLE_SETTLE", 20);
    const int watched = seconds("PELLANOR_IDLE_SECONDS", 60);
    for (auto _ : state) {
        QProcess app;
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString program = qEnvironmentVariable("PELLANOR_IDLE_PROGRAM", QStringLiteral(VELMORA_PATH));
        app.start(program, {});
        if (!app.waitForStarted(30000)) {
            state.SkipWithError("the application did not start");
            break;
        }
        const qint64 pid = app.processId();
        QThread::sleep(static_cast<unsigned long>(settle));
        const qint64 ticks = cpuTicks(pid);
        const ThreadTimes threads = threadTimes(pid);
        QThread::sleep(static_cast<unsigned long>(watched));
        const qint64 ticksAfter = cpuTicks(pid);
        const auto [ns, wakes] = since(threads, threadTimes(pid));
        app.terminate();
        if (!app.waitForFinished(30000))
            app.kill();
        if (ticks < 0 || ticksAfter < 0) {
            state.SkipWithError("the application ended early");
            break;
        }
        const double hz = double(sysconf(_SC_CLK_TCK));
        state.SetIterationTime(watched);
        state.counters["cpu_pct"] = 100.0 * double(ticksAfter - ticks) / hz / watched;
        state.counters["threads_cpu_pct"] = 100.0 * double(ns) / 1e9 / watched;
        state.counters["wakeups_per_s"] = double(wakes) / watched;
    }
    state.SetLabel(ClockStyles::raw(style).toStdString());
}

} // namespace

BENCHMARK(BM_Idle)
    ->ArgName("clock")
    ->Arg(int(ClockStyle::retro))
    ->Arg(int(ClockStyle::off))
    ->Arg(int(ClockStyle::flip))
    ->Arg(int(ClockStyle::analog))
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchHome::use(home, false); // the application it starts runs on the real display
    QCoreApplication app(argc, argv);
    {
        const BenchCases::Shape shape{.base = QDateTime::currentDateTimeUtc().addDays(-100),
                                      .postponedAndArchived = true};
        if (!CaseStore::write(BenchCases::make(count, shape), QStringLiteral("cases.json")))
            std::fprintf(stderr, "could not write the case file\n");
        // No daily backup during the watch.
        Settings::group().setValue(QStringLiteral("lastBackup"),
                                   QString::fromLatin1(IsoDate::format(QDateTime::currentDateTimeUtc())));
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
