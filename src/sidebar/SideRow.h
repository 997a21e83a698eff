#pragma once

#include <QAbstractButton>

// One filter row of the sidebar: symbol, title and how many items the filter holds; the chosen row is filled
// with the accent colour. The whole row takes clicks.
class SideRow : public QAbstractButton
{
    Q_OBJECT
public:
    SideRow(const QString &symbol, const QString &title, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString title() const { return text(); }
    qint64 count() const { return m_count; }
    void setCount(qint64 count);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont rowFont() const;

    QString m_symbol;
    qint64 m_count = 0;
    bool m_selected = false;
    QPixmap m_icon;
    bool m_iconSelected = false;
};
