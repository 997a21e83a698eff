#pragma once

#include <QPlainTextEdit>

// A multi-line text field of the case card: a rounded box in the panel colour with a thin line around it,
// growing with its text from `minLines` to `maxLines` lines and scrolling beyond. Tab moves on to the next
// control; Return is left to the dialog (its default button), Shift+Return or Alt+Return starts a new line.
class CardTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    CardTextEdit(int minLines, int maxLines, QWidget *parent = nullptr);

    int minLines() const { return m_minLines; }
    int maxLines() const { return m_maxLines; }
    // Lines of text as laid out at the current width.
    int shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    int heightFor(int lines) const;

    int m_minLines;
    int m_maxLines;
};
