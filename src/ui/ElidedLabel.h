#pragma once

#include <QLabel>

// A one-line label that shows as much of its text as its width allows and ends it in "…" when the rest does
// not fit, with the whole text as its tool tip then. It asks for the width of its whole text and can shrink
// to a few letters, so a layout gives way by cutting it short rather than clipping it.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr,
                         Qt::TextElideMode mode = Qt::ElideRight);

    void setFullText(const QString &text);
    QString fullText() const { return m_full; }
    // Whether the text on screen is cut short.
    bool isElided() const { return text() != m_full; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();

    QString m_full;
    Qt::TextElideMode m_mode;
    QString m_ownTip; // the tool tip this label set, so that one set from outside stays
};
