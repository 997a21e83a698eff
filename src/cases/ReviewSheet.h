#pragma once

#include "ActReviewState.h"
#include "SheetEdits.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class Banner;
class CaseStore;
class CourtController;
class GrowingTextEdit;
class QCheckBox;
class QDateTimeEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The review of one read court act: the recognised fields to correct, for a case the act was dropped on (or
// the one case with its number) their comparison with the stored case and ticks for the fields to take over,
// the hearing to record and whether the case's previous hearing is marked postponed. It writes only through
// the intake controller's apply, then closes. The case it updates is looked up in the store at every change,
// so a case deleted meanwhile turns the sheet into the form for a new case.
class ReviewSheet : public QWidget, public SheetEdits
{
    Q_OBJECT
public:
    ReviewSheet(const ActReview &review, CourtController *court, CaseStore *store, QWidget *parent = nullptr);

    const ActReviewState &state() const { return m_state; }
    // Comparing with (and updating) a stored case, rather than making a new one.
    bool isCompare() const { return m_compare; }

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    Banner *readErrorBanner() const { return m_errorBanner; }
    Banner *numberBanner() const { return m_numberBanner; }
    Banner *cutBanner() const { return m_cutBanner; }
    Banner *matchBanner() const { return m_matchBanner; }
    Banner *sameNumberBanner() const { return m_sameNumberBanner; }
    // Shown on a review an earlier quit kept as a draft.
    Banner *draftBanner() const { return m_draftBanner; }
    GrowingTextEdit *fieldEdit(CaseField field) const { return m_edits.value(field); }
    // The stored value and the tick of a field; only while comparing.
    QLabel *storedLabel(CaseField field) const { return m_stored.value(field); }
    QCheckBox *takeBox(CaseField field) const { return m_take.value(field); }
    QCheckBox *hearingSwitch() const { return m_hearingSwitch; }
    QDateTimeEdit *hearingEdit() const { return m_when; }
    QCheckBox *hasTimeBox() const { return m_hasTime; }
    QLineEdit *roomField() const { return m_room; }
    QCheckBox *markPostponedBox() const { return m_markPostponed; }
    QLabel *noHearingHint() const { return m_noHearing; }
    QPushButton *openActButton() const { return m_openAct; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *createNewButton() const { return m_createNew; }
    QPushButton *updateButton() const { return m_update; }

    // Applies the review as a new case, or into the stored case, then closes.
    void saveNew();
    void saveUpdate();
    void cancel();

    // Saving is what the sheet's main button does (update the case, or add one).
    bool hasUnsavedEdits() const override { return !m_done && m_state.isEdited(); }
    QString saveText() const override;
    void saveEdits() override;
    void discardEdits() override { cancel(); }
    bool asksOnEscape() const override { return false; }
    bool savesWithoutQuestion() const override;
    std::optional<QString> keepDraft(QString *reason) override;

Q_SIGNALS:
    // The heading changed (a new case or an update, as the store now has the case).
    void headingChanged(const QString &heading);

private:
    std::optional<CourtCase> existing() const;
    QWidget *buildHeader();
    QWidget *buildHearingBox();
    QWidget *buildButtons();
    // The field grid for the current layout: the form for a new case, or the comparison.
    void buildGrid();
    // Everything that follows the store and the edits: layout, header, banners, buttons, hearing box.
    void refresh();
    void refreshHearing(const std::optional<CourtCase> &existing);
    void showHearing();
    void fitWhen();
    void save(const CourtController::Mode &mode);
    // A review that came back from a draft: the draft goes once it is added or discarded.
    void forgetDraft();

    ActReviewState m_state;
    QPointer<CourtController> m_court;
    QPointer<CaseStore> m_store;
    bool m_compare = false;
    bool m_done = false;

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    Banner *m_errorBanner = nullptr;
    Banner *m_numberBanner = nullptr;
    Banner *m_cutBanner = nullptr;
    Banner *m_matchBanner = nullptr;
    Banner *m_sameNumberBanner = nullptr;
    Banner *m_draftBanner = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_grid = nullptr;
    QHash<CaseField, GrowingTextEdit *> m_edits;
    QHash<CaseField, QLabel *> m_stored;
    QHash<CaseField, QCheckBox *> m_take;

    QCheckBox *m_hearingSwitch = nullptr;
    QWidget *m_hearingRow = nullptr;
    QDateTimeEdit *m_when = nullptr;
    QCheckBox *m_hasTime = nullptr;
    QLineEdit *m_room = nullptr;
    QCheckBox *m_markPostponed = nullptr;
    QLabel *m_noHearing = nullptr;

    QPushButton *m_openAct = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_createNew = nullptr;
    QPushButton *m_update = nullptr;
};
