#pragma once

#include "CaseField.h"
#include "CaseWorkingCopy.h"
#include "SheetEdits.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>

class GrowingTextEdit;
class CaseHearingRow;
class CaseStore;
class CourtController;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The case card: one case of the workspace edited as a whole (its fields and notes, hearings and attached
// acts) on a private working copy that reaches the store only by Save or an act button. Every way out clears
// the controller's sheet; the act buttons store the card first and start the intake for the case a moment
// after the card has gone. A card whose case is no longer in the store closes at once and writes nothing.
class CaseDetailSheet : public QWidget, public SheetEdits
{
    Q_OBJECT
public:
    static constexpr int followUpDelayMs = 400;
    // What an act button does once the card has gone: the intake for the card's case.
    using FollowUp = std::function<void(CourtController &court, const QUuid &caseId)>;

    CaseDetailSheet(const QUuid &caseId, CaseStore *store, CourtController *court, QWidget *parent = nullptr);

    const CaseWorkingCopy &workingCopy() const { return m_copy; }
    QSize sizeHint() const override { return {800, 680}; }

    GrowingTextEdit *fieldEdit(CaseField field) const { return m_fields.value(field); }
    GrowingTextEdit *notesEdit() const { return m_notes; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *courtLabel() const { return m_court; }
    // The hearing rows in the order shown.
    QList<CaseHearingRow *> hearingRows() const;
    CaseHearingRow *hearingRow(const QUuid &id) const { return m_rows.value(id); }
    // The rows of the attached acts, in stored order; each carries its attachment id in "attachmentId".
    QList<QWidget *> actRows() const;
    // "delete", "archive", "cancel", "save", "case.addHearing", "act.file", "act.link", "act.text".
    QPushButton *button(const QString &key) const;

    void save();
    void cancel();
    void deleteCase();
    void toggleArchive();
    void addHearing();
    // Stores the working copy, closes the card and runs `followUp` for the case 0.4 s later.
    void saveAnd(FollowUp followUp);

    bool hasUnsavedEdits() const override { return m_copy.isEdited(); }
    QString saveText() const override;
    void saveEdits() override { save(); }
    void discardEdits() override { cancel(); }
    bool asksOnEscape() const override { return true; }

private:
    void buildFields(QVBoxLayout *column);
    QWidget *buildHearings();
    QWidget *buildActs();
    void addRow(const Hearing &h);
    void removeHearing(const QUuid &id);
    void placeRows();
    void fillActs();
    void showHeader();
    void leave();

    CaseWorkingCopy m_copy;
    QPointer<CaseStore> m_store;
    QPointer<CourtController> m_courtController;

    QLabel *m_title = nullptr;
    QLabel *m_court = nullptr;
    QHash<CaseField, GrowingTextEdit *> m_fields;
    GrowingTextEdit *m_notes = nullptr;
    QVBoxLayout *m_hearingList = nullptr;
    QHash<QUuid, CaseHearingRow *> m_rows;
    QVBoxLayout *m_actList = nullptr;
    QPushButton *m_archive = nullptr;
};
