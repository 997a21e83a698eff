#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class CourtController;
class QLineEdit;
class QPushButton;

// The sheet for the link of a court act: a field prefilled from the clipboard when it holds a web link,
// Cancel and Load. Loading closes the sheet, then hands the link as typed to the intake controller for
// `target`. Return in the field loads, even with the field empty (the controller then says it is no link);
// the buttons are no default buttons, so one Return loads once.
class LinkSheet : public QWidget
{
    Q_OBJECT
public:
    LinkSheet(std::optional<QUuid> target, CourtController *court, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QPushButton *loadButton() const { return m_load; }
    QPushButton *cancelButton() const { return m_cancel; }

    void go();
    void cancel();

private:
    std::optional<QUuid> m_target;
    QPointer<CourtController> m_court;
    QLineEdit *m_field;
    QPushButton *m_load;
    QPushButton *m_cancel;
    bool m_done = false;
};
