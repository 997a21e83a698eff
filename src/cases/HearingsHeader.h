#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractItemView;

// The column titles of the hearings table, placed exactly over the columns of the rows below them.
class HearingsHeader : public QWidget
{
    Q_OBJECT
public:
    explicit HearingsHeader(QAbstractItemView *rows, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // "Date", "Case No.", … as shown (upper-case, in the interface language).
    QStringList titles() const;
    // Where the rows lie, across this header's width.
    QRect rowsRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QAbstractItemView> m_rows;
};
