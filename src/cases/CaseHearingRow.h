#pragma once

#include "Hearing.h"

#include <QWidget>

class QCheckBox;
class QDateTimeEdit;
class QGraphicsOpacityEffect;
class ElidedLabel;
class QLabel;
class QLineEdit;
class QToolButton;

// One hearing in the case card: its date (and time when known) in the interface language's format, "time
// known", the room, "postponed", the kind and a button that removes it. A postponed hearing is dimmed. The
// row stays bound to its hearing's id; it reports each edit and never stores anything itself.
class CaseHearingRow : public QWidget
{
    Q_OBJECT
public:
    explicit CaseHearingRow(const Hearing &h, QWidget *parent = nullptr);

    QUuid hearingId() const { return m_hearing.id; }
    const Hearing &hearing() const { return m_hearing; }
    // Shows `h` without reporting it as an edit.
    void setHearing(const Hearing &h);
    // The opacity the row is drawn with: 0.6 for a postponed hearing, else 1.
    qreal opacity() const;

    QDateTimeEdit *dateEdit() const { return m_date; }
    QCheckBox *hasTimeBox() const { return m_hasTime; }
    QLineEdit *roomEdit() const { return m_room; }
    QCheckBox *postponedBox() const { return m_postponed; }
    QToolButton *removeButton() const { return m_remove; }

    // The date format of the picker: the language's short date with a four-digit year, and its short time
    // when `withTime`.
    static QString pickerFormat(const QLocale &locale, bool withTime);

Q_SIGNALS:
    void edited(const Hearing &h);
    void removeRequested(const QUuid &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void display(const Hearing &h);
    void report();

    Hearing m_hearing;
    QDateTimeEdit *m_date;
    QCheckBox *m_hasTime;
    QLineEdit *m_room;
    QCheckBox *m_postponed;
    ElidedLabel *m_kind;
    QToolButton *m_remove;
    QGraphicsOpacityEffect *m_dim;
};
