// A 50 MB answer of the server (its case list) received by the client the sync engine uses, while the main
// thread's event loop is watched: "stallMs" is the longest the loop went without turning, which is how long
// the window would not answer, and "busyMs" the most processor time the main thread spent between two turns
// (the same on an idle machine; on a busy one the wall clock also counts other programs). The target is
// "busyMs" under 50 ms. The server is a plain HTTP one on this computer, on
// a thread of its own, so that the main thread does the client's part only. For comparison,
// "parseOnMainThread" reads the same body as JSON where it arrives, as every answer once was.
#include "BenchCases.h"
#include "CloudClient.h"
#include "JsonWriter.h"
#include "RecordCoder.h"
#include "ServerCaseList.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr qsizetype targetBytes = 50 * 1000 * 1000;

// {"cases": [...]} of at least 50 MB.
const QByteArray &answer()
{
    static const QByteArray bytes = [] {
        const QList<CourtCase> sample = BenchCases::make(1000);
        JsonWriter probe(JsonWriter::Style::Compact);
        RecordCoder::writeCases(probe, sample);
        const qsizetype perCase = probe.take().size() / sample.size();
        const QList<CourtCase> cases = BenchCases::make(int(targetBytes / perCase) + 1);
        JsonWriter w(JsonWriter::Style::Compact);
        w.beginObject();
        w.key(QLatin1StringView("cases"));
        RecordCoder::writeCases(w, cases);
        w.endObject();
        return w.take();
    }();
    return bytes;
}

// Answers every request on 127.0.0.1 with the case list, one connection at a time, off the main thread.
class Server
{
public:
    Server()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_fd, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~Server()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    void serve()
    {
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                QByteArray::number(answer().size()) + "\r\n\r\n";
        while (!m_stop) {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                return;
            for (;;) {
                // One request at a time: its head ends with an empty line; GET has no body.
                QByteArray request;
                char buf[4096];
                while (!request.contains("\r\n\r\n")) {
                    const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                    if (n <= 0)
                        break;
                    request.append(buf, n);
                }
                if (!request.contains("\r\n\r\n"))
                    break;
                if (!sendAll(c, head) || !sendAll(c, answer()))
                    break;
            }
            ::close(c);
        }
    }
    static bool sendAll(int fd, const QByteArray &bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The main thread's own processor time: unlike the wall clock, not lengthened by other programs taking the
// processor on a busy machine.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void fetchWhileWatched(benchmark::State &state)
{
    Server server;
    const auto client =
        CloudClient::create(CloudConfig{QStringLiteral("http://127.0.0.1:%1").arg(server.port()),
                                        QStringLiteral("a@b.example"), QStringLiteral("token"), QString()});
    double longest = 0;
    double longestBusy = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 worst = 0;
        qint64 lastBusy = threadCpuNs();
        qint64 worstBusy = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worst = std::max(worst, now - last);
            last = now;
            const qint64 busy = threadCpuNs();
            worstBusy = std::max(worstBusy, busy - lastBusy);
            lastBusy = busy;
        });
        clock.start();
        tick.start();
        auto read = QCoro::waitFor(ServerCaseList::fetch(client));
        tick.stop();
        worst = std::max(worst, clock.nsecsElapsed() - last);
        worstBusy = std::max(worstBusy, threadCpuNs() - lastBusy);
        if (!read || read->cases.isEmpty())
            state.SkipWithError("the answer was not read");
        longest = std::max(longest, double(worst) / 1e6);
        longestBusy = std::max(longestBusy, double(worstBusy) / 1e6);
        if (read)
            ServerCaseList::dispose(std::move(read.value().cases)); // as the engine does once it has merged
    }
    state.counters["stallMs"] = longest;
    state.counters["busyMs"] = longestBusy;
    state.counters["answerMB"] = double(answer().size()) / 1e6;
    if (longestBusy > 50)
        state.SkipWithError("the main thread was busy for more than 50 ms at once");
}

void parseOnMainThread(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(answer()));
    state.counters["answerMB"] = double(answer().size()) / 1e6;
}

} // namespace

BENCHMARK(fetchWhileWatched)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(parseOnMainThread)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv); // the client's answers come back through the event loop
    answer();                         // made before anything is measured
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
