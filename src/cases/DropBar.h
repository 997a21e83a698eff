#pragma once

#include <QTimer>
#include <QWidget>

class PillButton;

// The bar above the hearings table where court acts are dropped: a status icon (a spinner while acts are
// being read), the title and a two-line hint, and the buttons for a link, pasted text, a file and manual
// entry. It lights up in the accent colour while a drag with files or links is over the page.
class DropBar : public QWidget
{
    Q_OBJECT
public:
    explicit DropBar(QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setDropOn(bool on);
    bool dropOn() const { return m_dropOn; }

    QString title() const;
    QString hint() const;
    // "act.link", "act.text", "act.file", "act.manual"
    PillButton *button(const QString &key) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRectF statusRect() const;
    QRectF textRect() const;
    int buttonsWidth() const;
    void placeButtons();
    qreal textBlockHeight() const;

    QList<PillButton *> m_buttons;
    bool m_busy = false;
    bool m_dropOn = false;
    int m_spin = 0; // the spinner's angle, in steps of 30°
    QTimer m_spinner;
};
