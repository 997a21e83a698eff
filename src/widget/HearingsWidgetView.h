#pragma once

#include "AppTheme.h"
#include "HEntry.h"
#include "HearingsLayout.h"

#include <QWidget>

// The hearings widget: a header, then the next hearings as rows with their date and time and the case number
// and subject, or a line saying that none are scheduled.
class HearingsWidgetView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QStringList texts READ texts)
public:
    HearingsWidgetView(const HEntry &entry, WidgetFamily family, QWidget *parent = nullptr);

    WidgetFamily family() const { return m_family; }
    const QList<HearingRow> &rows() const { return m_rows; }
    // What the view says, in reading order: the header, then "none" or each row's day, time, number, subject.
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Draws one row with its top at `top`; returns its height.
    int paintRow(QPainter &p, const HearingRow &row, int top);

    WidgetFamily m_family;
    QList<HearingRow> m_rows;
    AppTheme m_theme;
    QString m_header;
    QString m_none;
};
