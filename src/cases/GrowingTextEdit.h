#pragma once

#include <QPlainTextEdit>

// A text field that grows with its text from `minLines` to `maxLines` lines (then scrolls). Return is left to
// the dialog, so it presses the dialog's default button; Shift+Return or Alt+Return starts a new line. Tab
// moves the focus on.
// With Frame::outside the rounded box comes from around the field (a Boxed); with Frame::own the field paints
// its own rounded box in the panel colour, outlined in the line colour or the accent while it has the focus.
class GrowingTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    enum class Frame
    {
        outside,
        own
    };

    GrowingTextEdit(int minLines, int maxLines, QWidget *parent = nullptr);
    GrowingTextEdit(int minLines, int maxLines, Frame frame, QWidget *parent = nullptr);

    int minLines() const { return m_min; }
    int maxLines() const { return m_max; }
    // Lines the text takes at the current width, wrapped as the field wraps it.
    int lineCount() const;
    // Lines the field is tall: lineCount() kept between the limits.
    int shownLines() const { return m_shown; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refit();
    int heightFor(int lines) const;

    Frame m_frame;
    int m_min;
    int m_max;
    int m_shown;
};
