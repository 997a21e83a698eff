#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

// A text as an old Russian Windows program writes it.
inline QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}
