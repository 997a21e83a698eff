#pragma once
// What the two scoring tools share: their output stream and the form two texts are compared in.
#include <QRegularExpression>
#include <QString>
#include <QTextStream>

#include <cstdio>

inline QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// White space collapsed and every kind of quotation mark written as ".
inline QString canonical(const QString &text)
{
    QString s = text;
    for (const QChar quote : {u'«', u'»', u'“', u'”', u'„', u'‟', u'″'})
        s.replace(quote, u'"');
    static const QRegularExpression spaces(u"\\s+"_qs);
    s.replace(spaces, u" "_qs);
    return s.trimmed();
}
