#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// Entry points shared by the fuzzers (one binary per target, built with clang) and by tst_FuzzReplay (every
// stored input through the same code in the normal build). Each entry feeds one input to the product's
// public readers and checks what must hold for any input; it returns an empty string when all held, else
// what broke. A crash is a finding too.
namespace FuzzTargets {

QString parser(QByteArrayView input);
QString rtf(QByteArrayView input);
QString zip(QByteArrayView input);
QString webarchive(QByteArrayView input);
QString html(QByteArrayView input);
QString charsets(QByteArrayView input);
QString records(QByteArrayView input);
QString caselist(QByteArrayView input);

struct Target
{
    QString name; // also the folder of its stored inputs
    QString (*run)(QByteArrayView input);
};

const QList<Target> &all();

} // namespace FuzzTargets
