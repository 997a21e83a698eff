// The floor a launch is held against: a plain widgets window with a list of 40 rows and nothing else.
// With --stamp it prints the monotonic time (nanoseconds) of its list's first paint and ends.
#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <cstdio>
#include <ctime>

struct FirstPaint : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            std::printf("%lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QListWidget list;
    for (int i = 0; i < 40; ++i)
        list.addItem(QStringLiteral("Row %1").arg(i + 1));
    list.resize(1440, 900);
    FirstPaint stamp;
    if (app.arguments().contains(QStringLiteral("--stamp")))
        list.viewport()->installEventFilter(&stamp);
    list.show();
    return app.exec();
}
