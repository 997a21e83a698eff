#pragma once

#include "ChipCapsule.h"

class QLabel;
class QLineEdit;
class QToolButton;

// The search field of the main window's header: a magnifier, a plain text field and, while there is text,
// a button that clears it, on a capsule.
class SearchField : public ChipCapsule
{
    Q_OBJECT
public:
    static constexpr int designedWidth = 320;
    static constexpr int narrowestWidth = 130;

    explicit SearchField(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    QString text() const;
    void setText(const QString &text);
    void setPlaceholder(const QString &text);
    QString placeholder() const;
    QLineEdit *edit() const { return m_edit; }
    QToolButton *clearButton() const { return m_clear; }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QLabel *m_icon;
    QLineEdit *m_edit;
    QToolButton *m_clear;
};
