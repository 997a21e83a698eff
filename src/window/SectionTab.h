#pragma once

#include "AppSection.h"

#include <QAbstractButton>

class QLabel;

// One tab of the main window's header: the section's symbol, its title and a live count, on a capsule that
// stands out while the section is shown.
class SectionTab : public QAbstractButton
{
    Q_OBJECT
public:
    SectionTab(AppSection section, const QString &symbol, const QString &title, QWidget *parent = nullptr);

    AppSection section() const { return m_section; }
    qint64 count() const { return m_count; }
    void setCount(qint64 count);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void restyle();

    AppSection m_section;
    QString m_symbol;
    qint64 m_count = 0;
    bool m_selected = false;
    bool m_keyboardFocus = false;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_countLabel;
};
