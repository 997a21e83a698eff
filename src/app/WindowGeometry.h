#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// Keeps one window's size, position and maximised state between runs, in the application's settings under a
// name of its own ("main1", "settings"). A saved place on a screen that is gone is brought onto the screens
// there are.
class WindowGeometry : public QObject
{
    Q_OBJECT
public:
    // Puts `window` where it was last (call before showing it) and saves its place when it closes and when
    // the application quits.
    static WindowGeometry *keep(QWidget *window, const QString &name);
    // The name `window` is kept under; empty when it is not kept.
    static QString nameOf(const QWidget *window);
    static QString settingsKey(const QString &name);

    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowGeometry(QWidget *window, QString name);

    QPointer<QWidget> m_window;
    QString m_name;
};
