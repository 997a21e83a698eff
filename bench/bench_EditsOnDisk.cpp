// How long an edit takes to reach the disk over a long run, as the application makes them: one case edited
// at a time from the event loop, the store writing long lists on its worker, nothing flushed. A watching
// thread reads the case file whenever it changes and notes, for every edit it finds there, the time the new
// version was put in place (its rename) less the time of the edit. Counters: "edits",
// "landed" (found on disk before the end of the run, without a flush), "late_1s" (landed more than a second
// after the edit), and the median, 99th percentile and largest delay in milliseconds; "main_max_ms" is the
// longest the event loop was held by an edit.
//
// The machine may be loaded from outside, or from here: --busy=N starts N threads that spin for the whole
// run. BENCH_EDIT_SECONDS sets the length of each run (default 60). --phases prints where the writes' time
// went (wall and the writing thread's processor time per phase, the time between phases, and the hand-over
// from one write to the next). bench/edits-on-disk-loaded runs it on a loaded machine.
#include "BenchCases.h"
#include "BenchHome.h"

#include "CaseStore.h"
#include "Clock.h"
#include "FileStore.h"
#include "FileWriter.h"
#include "SavePhases.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string.h>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

qint64 wallNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

struct Edit
{
    QByteArray token;
    qint64 at = 0;      // wall time of the edit
    qint64 landed = -1; // wall time of the first file version found holding it
};

// Follows the case file from its own thread: reads each new version and marks the edits found in it.
class DiskWatch
{
public:
    explicit DiskWatch(QString path) : m_path(std::move(path)), m_thread([this] { run(); }) {}
    ~DiskWatch()
    {
        m_stop = true;
        m_thread.join();
    }

    void add(QByteArray token, qint64 at)
    {
        const std::lock_guard lock(m_lock);
        m_edits.push_back({std::move(token), at, -1});
    }
    std::vector<Edit> edits()
    {
        const std::lock_guard lock(m_lock);
        return m_edits;
    }
    // Versions of the file read; with --phases, fewer than the writes means some were replaced unread, and
    // their edits were counted to a later version (a delay told too long, never too short).
    int versions() const { return m_versions.load(); }
    qsizetype pending()
    {
        const std::lock_guard lock(m_lock);
        return std::count_if(m_edits.begin(), m_edits.end(), [](const Edit &e) { return e.landed < 0; });
    }

private:
    void run()
    {
        std::optional<FileStore::Stamp> seen;
        while (!m_stop) {
            const std::optional<FileStore::Stamp> now = FileStore::stamp(m_path);
            if (!now || now == seen) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            seen = now;
            // Read in pieces, not mapped: on a virtual machine a page fault costs more than a copy, and the
            // watch must cost the machine little beside the writes it watches.
            QFile f(m_path);
            struct stat st;
            if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || ::fstat(f.handle(), &st) != 0 ||
                qint64(st.st_ino) != (*now)[0]) {
                seen.reset(); // replaced meanwhile: looked at again
                continue;
            }
            ++m_versions;
            // Found when the new version stands at the path (after its sync and rename), not at its last
            // write, which would leave the sync out, nor when this watch came to it: the rename sets the
            // file's change time, which nothing changes after.
            const qint64 written = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
            // The edits not found yet, by token; searched without the lock, which the edits take.
            QHash<QByteArray, size_t> waiting;
            {
                const std::lock_guard lock(m_lock);
                for (size_t i = 0; i < m_edits.size(); ++i)
                    if (m_edits[i].landed < 0)
                        waiting.insert(m_edits[i].token, i);
            }
            // One pass over the version for every token at once (each stands alone in a note, up to its
            // closing quote). A piece starts with the last bytes of the one before, so that a token cut at
            // its edge is whole in the next.
            constexpr qsizetype piece = 4 << 20;
            constexpr qsizetype carry = 64;
            std::vector<size_t> found;
            QByteArray buffer(piece + carry, Qt::Uninitialized);
            qsizetype kept = 0;
            for (off_t at = 0; !waiting.isEmpty();) {
                const ssize_t n = ::pread(f.handle(), buffer.data() + kept, size_t(piece), at);
                if (n <= 0)
                    break;
                at += n;
                const char *begin = buffer.constData();
                const char *end = begin + kept + n;
                for (const char *p = begin;;) {
                    p = static_cast<const char *>(memmem(p, size_t(end - p), "edit-", 5));
                    if (!p)
                        break;
                    const char *quote =
                        static_cast<const char *>(memchr(p, '"', size_t(std::min<qint64>(end - p, carry))));
                    if (quote) {
                        const auto edit = waiting.constFind(QByteArray::fromRawData(p, qsizetype(quote - p)));
                        if (edit != waiting.cend())
                            found.push_back(*edit);
                    }
                    p += 5;
                }
                kept = std::min<qsizetype>(carry, end - begin);
                std::memmove(buffer.data(), end - kept, size_t(kept));
            }
            // Each edit by itself: a version may hold an edit that joined its write and not an earlier one
            // the write had passed (each edit touches a case of its own).
            if (!found.empty()) {
                const std::lock_guard lock(m_lock);
                for (size_t i : found)
                    m_edits[i].landed = written;
            }
        }
    }

    QString m_path;
    std::mutex m_lock;
    std::vector<Edit> m_edits;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_versions{0};
    std::thread m_thread;
};

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The phases of the writes of one run, with --phases.
class PhaseLog
{
public:
    void start()
    {
        SavePhases::setSink([this](const SavePhases::Times &t) {
            const std::lock_guard lock(m_lock);
            m_times.push_back(t);
            m_ends.push_back(monotonicNs());
        });
        FileWriter::setGate([this](const QString &) {
            const std::lock_guard lock(m_lock);
            m_starts.push_back(monotonicNs());
        });
    }
    void stop()
    {
        SavePhases::setSink({});
        FileWriter::setGate({});
    }
    void print(const std::string &name)
    {
        const std::lock_guard lock(m_lock);
        const auto row = [](const char *what, std::vector<double> v) {
            std::sort(v.begin(), v.end());
            const auto at = [&](double q) {
                return v.empty() ? -1.0 : v[std::min(v.size() - 1, size_t(q * v.size()))];
            };
            std::fprintf(stderr, "  %-14s p50 %8.1f  p90 %8.1f  max %8.1f\n", what, at(0.5), at(0.9),
                         v.empty() ? -1.0 : v.back());
        };
        std::fprintf(stderr, "%s: %zu writes, ms per write\n", name.c_str(), m_times.size());
        static const char *names[] = {"encode", "copy+hash", "write", "writeback", "commit"};
        for (int p = 0; p < SavePhases::phaseCount; ++p) {
            std::vector<double> wall, cpu;
            for (const SavePhases::Times &t : m_times) {
                wall.push_back(t.wallNs[p] / 1e6);
                cpu.push_back(t.cpuNs[p] / 1e6);
            }
            row((std::string(names[p]) + " wall").c_str(), wall);
            row((std::string(names[p]) + " cpu").c_str(), cpu);
        }
        std::vector<double> wall, cpu, mb, gap, outside;
        for (const SavePhases::Times &t : m_times) {
            // Time outside every phase: mostly the writing thread waiting for a processor. A thread that
            // shares one is taken off it as a long system call returns: the wait shows after that phase.
            qint64 inPhases = 0;
            for (qint64 ns : t.wallNs)
                inPhases += ns;
            outside.push_back((t.totalWallNs - inPhases) / 1e6);
            wall.push_back(t.totalWallNs / 1e6);
            cpu.push_back(t.totalCpuNs / 1e6);
            mb.push_back(t.bytes / 1e6);
        }
        // From a write's end to the next one's start: its last steps, the notice, the next job's hand-over.
        for (size_t i = 0; i + 1 < m_starts.size() && i < m_ends.size(); ++i)
            if (m_starts[i + 1] > m_ends[i])
                gap.push_back((m_starts[i + 1] - m_ends[i]) / 1e6);
        row("between wall", outside);
        row("total wall", wall);
        row("total cpu", cpu);
        row("MB", mb);
        row("to next start", gap);
        m_times.clear();
        m_starts.clear();
        m_ends.clear();
    }

private:
    std::mutex m_lock;
    std::vector<SavePhases::Times> m_times;
    std::vector<qint64> m_starts;
    std::vector<qint64> m_ends;
};

bool g_phases = false;

int runSeconds()
{
    const int s = qEnvironmentVariableIntValue("BENCH_EDIT_SECONDS");
    return s > 0 ? s : 60;
}

// range(0): cases in the list; range(1): milliseconds between edits.
void BM_EditsReachDisk(benchmark::State &state)
{
    const int count = int(state.range(0));
    const int every = int(state.range(1));
    const int edits = runSeconds() * 1000 / every;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(FileStore::pathInRoot(QStringLiteral("cases.json")));
        CaseStore store(QStringLiteral("cases.json"));
        store.replaceQuietly(BenchCases::make(count, {.postponedAndArchived = true}));
        store.flush();
        DiskWatch watch(store.filePath());
        PhaseLog phases;
        if (g_phases)
            phases.start();
        state.ResumeTiming();

        int n = 0;
        qint64 mainMaxNs = 0;
        QEventLoop loop;
        QTimer editor;
        editor.setInterval(every);
        QObject::connect(&editor, &QTimer::timeout, &loop, [&] {
            if (n == edits) {
                editor.stop();
                loop.quit();
                return;
            }
            // Another case each time, spread over the list, so that no later edit takes an earlier one's
            // text away.
            CourtCase c = store.cases().at(qsizetype(n) * 7919 % count);
            const QString token = QStringLiteral("edit-%1-of-the-run").arg(n++);
            c.notes = token;
            watch.add(token.toUtf8(), wallNs());
            QElapsedTimer held;
            held.start();
            store.upsert(c);
            mainMaxNs = std::max(mainMaxNs, held.nsecsElapsed());
        });
        editor.start();
        loop.exec();
        // The event loop goes on as in the idle application; nothing is flushed. Five seconds at most.
        QElapsedTimer idle;
        idle.start();
        while (watch.pending() > 0 && idle.elapsed() < 5000) {
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
        }

        state.PauseTiming();
        if (g_phases) {
            phases.stop();
            phases.print(std::to_string(count) + " cases");
        }
        std::vector<Edit> done = watch.edits();
        std::vector<double> delays;
        for (const Edit &e : done)
            if (e.landed >= 0)
                delays.push_back(std::max<qint64>(e.landed - e.at, 0) / 1e6);
        std::sort(delays.begin(), delays.end());
        const auto at = [&](double q) {
            return delays.empty() ? -1.0 : delays[std::min(delays.size() - 1, size_t(q * delays.size()))];
        };
        state.counters["edits"] = double(done.size());
        state.counters["landed"] = double(delays.size());
        state.counters["late_1s"] =
            double(std::count_if(delays.begin(), delays.end(), [](double d) { return d > 1000; }));
        state.counters["p50_ms"] = at(0.5);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = delays.empty() ? -1.0 : delays.back();
        state.counters["main_max_ms"] = mainMaxNs / 1e6;
        state.counters["versions"] = watch.versions();
        store.flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditsReachDisk)
    ->Args({10000, 100})
    ->Args({100000, 250})
    // A user's pace: an edit finds the writer idle, or the write before it nearly done.
    ->Args({100000, 2000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    const QTemporaryDir home;
    BenchHome::use(home);
    QCoreApplication app(argc, argv);
    Clock::setNow(QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC));

    // Load from this program: threads that spin until it ends.
    int busy = 0;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--busy="))
            busy = std::atoi(argv[i] + std::strlen("--busy="));
        else if (std::string_view(argv[i]) == "--phases")
            g_phases = true;
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    for (int i = 0; i < busy; ++i)
        spinners.emplace_back([&stop] {
            volatile unsigned long x = 0;
            while (!stop.load(std::memory_order_relaxed))
                x = x + 1;
        });

    std::vector<char *> args;
    for (int i = 0; i < argc; ++i)
        if (!std::string_view(argv[i]).starts_with("--busy=") && std::string_view(argv[i]) != "--phases")
            args.push_back(argv[i]);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stop = true;
    for (std::thread &t : spinners)
        t.join();
    return 0;
}
