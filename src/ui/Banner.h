#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// An icon and a short message on a rounded panel tinted with the message's colour.
class Banner : public QWidget
{
    Q_OBJECT
public:
    Banner(const QString &icon, const QColor &color, const QString &text, QWidget *parent = nullptr);

    void set(const QString &icon, const QColor &color, const QString &text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_icon;
    QLabel *m_text;
    QColor m_color;
};
