#pragma once

#include <QPlainTextEdit>

// A text field that grows with its text from `minLines` to `maxLines` lines (then scrolls). Return is left to
// the dialog, so it presses the dialog's default button; Shift+Return or Alt+Return starts a new line. Tab
// moves the focus on.
class GrowingTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    GrowingTextEdit(int minLines, int maxLines, QWidget *parent = nullptr);

    // Lines the text takes at the current width, wrapped as the field wraps it.
    int lineCount() const;
    // Lines the field is tall: lineCount() kept between the limits.
    int shownLines() const { return m_shown; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refit();
    int heightFor(int lines) const;

    int m_min;
    int m_max;
    int m_shown;
};
