#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>
#include <functional>

// The drop zone of the postponement popover: an icon and a hint on a rounded field with a dashed outline,
// lit in the accent colour while a drag with files or links is over it. Drops are always taken as a copy,
// so the user's original file stays where it was.
class PostponeDropZone : public QWidget
{
    Q_OBJECT
public:
    explicit PostponeDropZone(QWidget *parent = nullptr);

    bool dropOn() const { return m_dropOn; }
    QSize sizeHint() const override { return {408, 96}; }

    // Handles the dropped items; returns whether they were taken.
    using Handler = std::function<bool(const QList<QUrl> &)>;
    void setHandler(Handler handler) { m_handler = std::move(handler); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setDropOn(bool on);

    bool m_dropOn = false;
    Handler m_handler;
};
