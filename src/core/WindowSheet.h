#pragma once

#include <QObject>
#include <QString>

// The one sheet a window shows at a time, known by its id. Whoever puts up a sheet replaces the one on
// screen; whoever is done with the sheet on screen closes it, without knowing who put it up. The one that did
// (the window's intake controller, which keeps what its sheets show) follows changed().
class WindowSheet : public QObject
{
    Q_OBJECT
public:
    explicit WindowSheet(QObject *parent = nullptr);

    // The id of the sheet on screen; empty while none is.
    QString shown() const { return m_shown; }
    bool isOpen() const { return !m_shown.isEmpty(); }

    // Puts up the sheet `id` in place of the one on screen; an empty id closes it.
    void show(const QString &id);
    void close() { show(QString()); }

Q_SIGNALS:
    void changed();

private:
    QString m_shown;
};
