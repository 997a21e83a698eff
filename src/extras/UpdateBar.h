#pragma once

#include "UpdateChecker.h"

#include <QString>
#include <QWidget>
#include <functional>

// The banner over a main window's content that offers a newer build: its version, "Download" (the product's
// download page in the web browser; the banner stays) and "Later" (that build is not offered again).
class UpdateBar : public QWidget
{
    Q_OBJECT
public:
    UpdateBar(const QString &version, UpdateChecker &checker, QWidget *parent = nullptr);

    QString text() const;

    // A main view checks for updates whenever it appears (its appeared() signal) and shows the banner
    // (setUpdateBar()) while a version is offered.
    template <typename View> static void follow(View *view, UpdateChecker &checker)
    {
        offer(view, checker, [view](QWidget *bar) { view->setUpdateBar(bar); });
        QObject::connect(view, &View::appeared, &checker, &UpdateChecker::check);
    }
    // Hands `place` a new banner whenever a version is offered, and none when the offer goes; `view` ends it.
    static void offer(QObject *view, UpdateChecker &checker, std::function<void(QWidget *)> place);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
