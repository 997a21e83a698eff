#pragma once

#include <QWidget>

class QVBoxLayout;

// A titled section of the case card: its icon and title, then its content, on a rounded panel in the field
// colour.
class CardSection : public QWidget
{
    Q_OBJECT
public:
    CardSection(const QString &symbol, const QString &title, QWidget *parent = nullptr);

    // Where the section's content goes, below the title.
    QVBoxLayout *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_content;
};
