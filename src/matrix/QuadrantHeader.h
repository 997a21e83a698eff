#pragma once

#include "Quadrant.h"

#include <QWidget>

// The head of a quadrant card: the number badge, title and subtitle, the open count and the quadrant's icon.
// Painted in one piece so that long titles in any language are cut with an ellipsis instead of widening the
// card.
class QuadrantHeader : public QWidget
{
    Q_OBJECT
public:
    explicit QuadrantHeader(Quadrant quadrant, QWidget *parent = nullptr);

    void setOpenCount(int count);
    int openCount() const { return m_count; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }

    // Smaller badges for a short card, so that its rows keep the room.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Quadrant m_quadrant;
    QString m_title;
    QString m_subtitle;
    int m_count = 0;
    bool m_compact = false;
    int badge() const;
    int countSide() const;
    int rowHeight() const;
};
