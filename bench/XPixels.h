#pragma once

// What the outside measures share: a monotonic clock, a nap, and the pixels of a rectangle of the X server's
// root window (Xlib only, no Qt: the measuring program must not share the measured one's libraries).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <ctime>
#include <vector>

namespace XPixels {

inline double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

inline void napMs(double ms)
{
    const timespec ts{time_t(ms / 1e3), long((ms - double(time_t(ms / 1e3)) * 1e3) * 1e6)};
    nanosleep(&ts, nullptr);
}

struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
};

// The pixels of a rectangle of the root window; empty when it cannot be read.
inline std::vector<char> grab(Display *dpy, Window root, const Rect &r)
{
    XImage *image = XGetImage(dpy, root, r.x, r.y, unsigned(r.w), unsigned(r.h), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<char> bytes(image->data, image->data + size_t(image->bytes_per_line) * size_t(r.h));
    XDestroyImage(image);
    return bytes;
}

} // namespace XPixels
