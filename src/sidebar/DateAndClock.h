#pragma once

#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;
class SideClock;

// The sidebar's date block: weekday, day and month, with the desk clock beside it in a framed box, or a
// larger date alone while the clock is hidden. A small dot at the top right (and a right click while the
// clock is hidden) offers the clock styles.
class DateAndClock : public QWidget
{
    Q_OBJECT
public:
    explicit DateAndClock(QWidget *parent = nullptr);

    // The full stand-alone name of this month in the interface language, capitalised.
    static QString monthName();

    // Whether the stored style hides the clock (exactly "off").
    bool clockHidden() const { return m_hidden; }
    SideClock *clock() const { return m_clock; }
    QToolButton *styleButton() const { return m_styleButton; }
    QLabel *weekdayLabel() const { return m_weekday; }
    QLabel *dayLabel() const { return m_day; }
    QLabel *monthLabel() const { return m_month; }

    // The texts of the date again (a new day), and the form for the stored style.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void dateText(int big);
    void placeStyleButton();

    bool m_hidden = false;
    QWidget *m_dateBox;
    QVBoxLayout *m_dateColumn;
    QLabel *m_weekday;
    QLabel *m_day;
    QLabel *m_month;
    SideClock *m_clock;
    QToolButton *m_styleButton;
};
