// Times a launch from outside, as the user's eye does: starts a program, finds its window on the X server
// and reads the server's pixels until a region of the window stops changing.
//
//   pixel_watch [--region x0,y0,x1,y1] [--quiet MS] [--timeout MS] -- PROGRAM ARGS...
//
// The region is given in fractions of the window (by default the middle of the hearings table, clear of the
// sidebar's clock, the scroll bar and the statistics). Prints one line of milliseconds from the moment the
// program was started: the window mapped, its first frame (rows across it differ from what was there before),
// the region's first change and the region's last change (it has then stayed the same for the quiet time).
// A value that was never seen is -1. Links only Xlib, so that it takes from the launch it measures no more
// than its reads.
#include "XPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using namespace XPixels;

std::set<Window> children(Display *dpy, Window root)
{
    Window rootOut = 0, parent = 0, *list = nullptr;
    unsigned n = 0;
    std::set<Window> out;
    if (XQueryTree(dpy, root, &rootOut, &parent, &list, &n)) {
        out.insert(list, list + n);
        XFree(list);
    }
    return out;
}

// A top-level window the launch made: new, shown, and big enough to be a main window.
bool findWindow(Display *dpy, Window root, const std::set<Window> &before, Rect &found)
{
    for (Window w : children(dpy, root)) {
        if (before.count(w))
            continue;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable || a.width < 200 || a.height < 200)
            continue;
        found = {a.x, a.y, a.width, a.height};
        return true;
    }
    return false;
}

int ignoreErrors(Display *, XErrorEvent *)
{
    return 0; // a window may go away between the listing and the question
}

} // namespace

int main(int argc, char **argv)
{
    double fx0 = 0.45, fy0 = 0.30, fx1 = 0.90, fy1 = 0.62;
    double quietMs = 4000, timeoutMs = 30000;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--" && i + 1 < argc) {
            ++i;
            break;
        }
        if (arg == "--region" && i + 1 < argc)
            std::sscanf(argv[++i], "%lf,%lf,%lf,%lf", &fx0, &fy0, &fx1, &fy1);
        else if (arg == "--quiet" && i + 1 < argc)
            quietMs = std::atof(argv[++i]);
        else if (arg == "--timeout" && i + 1 < argc)
            timeoutMs = std::atof(argv[++i]);
        else {
            std::fprintf(
                stderr,
                "usage: pixel_watch [--region x0,y0,x1,y1] [--quiet MS] [--timeout MS] -- PROGRAM ARGS...\n");
            return 2;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "pixel_watch: no program to start\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "pixel_watch: no X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(dpy);
    const Rect screen{0, 0, DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy))};
    const std::set<Window> before = children(dpy, root);
    const std::vector<char> backdrop = grab(dpy, root, screen);

    pid_t pid = 0;
    const double start = nowMs();
    if (posix_spawnp(&pid, argv[i], nullptr, nullptr, argv + i, environ) != 0) {
        std::fprintf(stderr, "pixel_watch: cannot start %s: %s\n", argv[i], std::strerror(errno));
        return 2;
    }
    double mapped = -1, firstFrame = -1, regionFirst = -1, regionLast = -1;
    Rect window, region;
    std::vector<char> shownBefore, last;
    const int stride = 4; // bytes per pixel of a 24-bit screen
    const int rowsRead = 16;
    while (nowMs() - start < timeoutMs) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = 0;
            break;
        }
        // Each reading is timed when the display answers it: a display busy with the launch's drawing answers
        // only once that drawing is on the screen, so the moment it was asked would be too early.
        const auto answered = [start] { return nowMs() - start; };
        if (mapped < 0) {
            if (findWindow(dpy, root, before, window)) {
                mapped = answered();
                window.w = std::min(window.w, screen.w - window.x);
                window.h = std::min(window.h, screen.h - window.y);
                region = {window.x + int(window.w * fx0), window.y + int(window.h * fy0),
                          int(window.w * (fx1 - fx0)), int(window.h * (fy1 - fy0))};
                // What the window's rectangle showed before the launch.
                for (int y = 0; y < window.h; ++y) {
                    const char *row = backdrop.data() + (size_t(window.y + y) * screen.w + window.x) * stride;
                    shownBefore.insert(shownBefore.end(), row, row + size_t(window.w) * stride);
                }
            } else {
                napMs(1);
                continue;
            }
        }
        if (firstFrame < 0) {
            // A few rows across the window, not all of it: reading a whole window keeps the display busy for
            // 30-40 ms, and the launch being measured waits behind that read to draw. A first frame covers
            // the window, so its rows show it.
            bool differs = false;
            for (int k = 1; k < rowsRead && !differs; ++k) {
                const int y = window.h * k / rowsRead;
                const std::vector<char> row = grab(dpy, root, {window.x, window.y + y, window.w, 1});
                differs = row.size() >= size_t(window.w) * stride &&
                          std::memcmp(row.data(), shownBefore.data() + size_t(y) * size_t(window.w) * stride,
                                      size_t(window.w) * stride) != 0;
            }
            if (differs)
                firstFrame = answered();
        }
        std::vector<char> pixels = grab(dpy, root, region);
        const double t = answered();
        if (!last.empty() && pixels != last) {
            if (regionFirst < 0)
                regionFirst = t;
            regionLast = t;
        } else if (last.empty() && firstFrame >= 0) {
            // The region as the first frame left it counts as a change of its own when it already shows
            // something other than the backdrop.
            regionFirst = regionLast = t;
        }
        last = std::move(pixels);
        if (regionLast >= 0 && t - regionLast > quietMs)
            break;
        napMs(2);
    }
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        for (int n = 0; n < 200 && waitpid(pid, &status, WNOHANG) == 0; ++n)
            napMs(10);
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    std::printf("%.1f %.1f %.1f %.1f\n", mapped, firstFrame, regionFirst, regionLast);
    XCloseDisplay(dpy);
    return mapped < 0 ? 1 : 0;
}
