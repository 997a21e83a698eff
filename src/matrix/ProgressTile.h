#pragma once

#include <QStringList>
#include <QWidget>

// The last tile of the matrix's statistics strip: a ring filled clockwise from the top by the share of done
// tasks, beside the number of all tasks.
class ProgressTile : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressTile(QWidget *parent = nullptr);

    void set(qint64 total, double doneRatio);
    qint64 total() const { return m_total; }
    double doneRatio() const { return m_ratio; }

    QSize sizeHint() const override;
    // The label as the tile shows it at its width.
    QStringList labelLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_total = 0;
    double m_ratio = 0;
};
