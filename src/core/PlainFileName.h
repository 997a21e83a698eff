#pragma once

#include <QString>

// A stored act's file name may only ever name a file directly inside the act folder: not empty, no path
// separator, no NUL, neither "." nor "..". Every place that joins a name to that folder asks this first.
namespace PlainFileName {
bool isPlain(const QString &name);
} // namespace PlainFileName
