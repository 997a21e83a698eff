// Times one input from outside, as the user meets it: sends a key or a click to the X server as a keyboard or
// a mouse would (through the test extension), and reads the server's pixels until a region of the window
// stops changing.
//
//   input_pixels [--region x0,y0,x1,y1] [--quiet MS] [--timeout MS] [--pid PID] [--pause MS]
//                [--before STEP]... STEP
//
// STEP is key:NAME (an X key name: a, 3, BackSpace, Return, Up) or click:X,Y (button 1 at a point given in
// fractions of the window). The window is the biggest top-level window shown, waited for up to the timeout.
// The steps given with --before are sent first, each followed by a pause, and are not timed. Before them and
// before the timed step the program of PID (if given) is let finish what it is doing: its CPU time, all its
// threads', has to stay still for half a second. Prints one line of
// milliseconds from the moment the timed input was flushed to the server: the region's first change and its
// last change (it has then stayed the same for the quiet time, which is not part of the figure); -1 when the
// region never changed. Links only Xlib and its test extension, so that it takes from what it measures no
// more than its reads.
#include "XPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace XPixels;

// The main window: the biggest top-level window shown (menus and tooltips are small ones).
bool findWindow(Display *dpy, Window root, Rect &found)
{
    Window rootOut = 0, parent = 0, *list = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, root, &rootOut, &parent, &list, &n))
        return false;
    long best = 0;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(dpy, list[i], &a) || a.map_state != IsViewable)
            continue;
        if (long(a.width) * a.height > best) {
            best = long(a.width) * a.height;
            found = {a.x, a.y, a.width, a.height};
        }
    }
    if (list)
        XFree(list);
    return best >= 200L * 200L;
}

// The CPU time the process has spent, in clock ticks; -1 when it is gone.
long cpuTicks(long pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line))
        return -1;
    // The fields after the command's name, which may hold spaces, in parentheses.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::atol(field.c_str());
        else if (i == 15)
            stime = std::atol(field.c_str());
    }
    return utime + stime;
}

// Until the process has spent at most one tick over half a second: what an earlier input or the launch left
// for it to do (rows measured in the background, a save) is not the next input's.
bool waitIdle(long pid, double timeoutMs)
{
    const double start = nowMs();
    long before = cpuTicks(pid);
    while (before >= 0 && nowMs() - start < timeoutMs) {
        napMs(500);
        const long now = cpuTicks(pid);
        if (now >= 0 && now - before <= 1)
            return true;
        before = now;
    }
    return false;
}

struct Step
{
    bool click = false;
    KeyCode key = 0;
    double fx = 0, fy = 0;
};

bool parseStep(Display *dpy, const std::string &text, Step &step)
{
    if (text.rfind("key:", 0) == 0) {
        const KeySym sym = XStringToKeysym(text.c_str() + 4);
        step.key = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
        return step.key != 0;
    }
    if (text.rfind("click:", 0) == 0) {
        step.click = true;
        return std::sscanf(text.c_str() + 6, "%lf,%lf", &step.fx, &step.fy) == 2;
    }
    return false;
}

// Sends the step to the server but does not flush it: the caller stamps the time first.
void send(Display *dpy, const Step &step)
{
    if (step.click) {
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    } else {
        XTestFakeKeyEvent(dpy, step.key, True, CurrentTime);
        XTestFakeKeyEvent(dpy, step.key, False, CurrentTime);
    }
}

// A click's pointer is moved there first, on its own: what hovering repaints is not the click's.
void point(Display *dpy, const Step &step, const Rect &window)
{
    if (!step.click)
        return;
    XTestFakeMotionEvent(dpy, -1, window.x + int(window.w * step.fx), window.y + int(window.h * step.fy),
                         CurrentTime);
    XFlush(dpy);
}

int usage()
{
    std::fprintf(stderr, "usage: input_pixels [--region x0,y0,x1,y1] [--quiet MS] [--timeout MS] [--pid PID] "
                         "[--pause MS] [--before STEP]... STEP\n"
                         "  STEP: key:NAME | click:X,Y (fractions of the window)\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    double fx0 = 0.25, fy0 = 0.30, fx1 = 0.95, fy1 = 0.95;
    double quietMs = 1000, timeoutMs = 10000, pauseMs = 400;
    long pid = 0;
    std::vector<std::string> before;
    std::string timed;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--region" && more)
            std::sscanf(argv[++i], "%lf,%lf,%lf,%lf", &fx0, &fy0, &fx1, &fy1);
        else if (arg == "--quiet" && more)
            quietMs = std::atof(argv[++i]);
        else if (arg == "--timeout" && more)
            timeoutMs = std::atof(argv[++i]);
        else if (arg == "--pause" && more)
            pauseMs = std::atof(argv[++i]);
        else if (arg == "--pid" && more)
            pid = std::atol(argv[++i]);
        else if (arg == "--before" && more)
            before.emplace_back(argv[++i]);
        else if (timed.empty() && arg.rfind("--", 0) != 0)
            timed = arg;
        else
            return usage();
    }
    if (timed.empty())
        return usage();
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "input_pixels: no X display\n");
        return 2;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "input_pixels: the X server has no test extension\n");
        return 2;
    }
    const Window root = DefaultRootWindow(dpy);
    Rect window;
    for (const double start = nowMs(); !findWindow(dpy, root, window); napMs(50))
        if (nowMs() - start > timeoutMs) {
            std::fprintf(stderr, "input_pixels: no window shown\n");
            return 1;
        }
    if (pid > 0 && !waitIdle(pid, 60000))
        std::fprintf(stderr, "input_pixels: the program did not come to rest\n");
    std::vector<Step> setup(before.size());
    Step step;
    for (size_t i = 0; i < before.size(); ++i)
        if (!parseStep(dpy, before[i], setup[i])) {
            std::fprintf(stderr, "input_pixels: cannot send %s\n", before[i].c_str());
            return 2;
        }
    if (!parseStep(dpy, timed, step)) {
        std::fprintf(stderr, "input_pixels: cannot send %s\n", timed.c_str());
        return 2;
    }
    for (const Step &s : setup) {
        point(dpy, s, window);
        napMs(s.click ? pauseMs : 0);
        send(dpy, s);
        XFlush(dpy);
        napMs(pauseMs);
    }
    point(dpy, step, window);
    if (step.click)
        napMs(pauseMs);
    if (pid > 0 && !waitIdle(pid, 30000))
        std::fprintf(stderr, "input_pixels: the program did not come to rest\n");

    const Rect region{window.x + int(window.w * fx0), window.y + int(window.h * fy0),
                      int(window.w * (fx1 - fx0)), int(window.h * (fy1 - fy0))};
    std::vector<char> last = grab(dpy, root, region);
    send(dpy, step);
    const double start = nowMs();
    XFlush(dpy);
    double first = -1, changed = -1;
    while (nowMs() - start < timeoutMs) {
        std::vector<char> pixels = grab(dpy, root, region);
        // Timed when the display answers: busy drawing, it answers only once the drawing is on the screen.
        const double t = nowMs() - start;
        if (pixels != last) {
            if (first < 0)
                first = t;
            changed = t;
            last = std::move(pixels);
        }
        if (t - (changed < 0 ? 0 : changed) > quietMs)
            break;
        napMs(2);
    }
    std::printf("%.1f %.1f\n", first, changed);
    XCloseDisplay(dpy);
    return 0;
}
