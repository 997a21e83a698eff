#pragma once

#include <QWidget>
#include <functional>

// An opaque part of a clock face, laid over it where the face itself is opaque. It paints by asking the face
// to paint itself under the pane, so it looks exactly as the face would; being opaque, a repaint of it leaves
// everything behind the face alone (the window's background and panels), which a once-a-second tick should
// never have to draw. Mouse events pass through to the face.
class FacePane : public QWidget
{
public:
    // `paintFace` draws the face, in the face's coordinates, where it meets the rectangle given.
    FacePane(QWidget *face, std::function<void(QPainter &, const QRect &)> paintFace);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(QPainter &, const QRect &)> m_paintFace;
};
