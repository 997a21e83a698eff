#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

// A tile with one number, an icon in a tinted circle and a label of one or two lines, on a glass panel.
class StatCard : public QWidget
{
    Q_OBJECT
public:
    StatCard(const QString &icon, const QColor &color, qint64 value, const QString &label,
             QWidget *parent = nullptr);

    void setValue(qint64 value);
    // No number at all, for a count not known yet.
    void clearValue();
    bool hasValue() const { return m_known; }
    void setLabel(const QString &label);
    qint64 value() const { return m_value; }
    QString label() const { return m_label; }
    // The label as the tile shows it at its width.
    QStringList labelLines() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF panel() const;

    QString m_icon;
    QColor m_color;
    qint64 m_value;
    bool m_known = true;
    QString m_label;
};
