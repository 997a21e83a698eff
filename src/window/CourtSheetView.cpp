/*
 * Shows one value of the window's sheet as a dialog: build() picks the view for the kind, and
 * title() names it. Views that implement SheetEdits can hold unsaved edits, and the ways out shown
 * here check for those through edits(). Escape and the close button lead to askToKeepEdits(), a
 * quit without a question to keepEditsWithoutQuestion(), and the owner's own closing to
 * closeQuietly(). m_quiet, once set, turns the question off for good, and m_then holds the
 * continuation while the question is open.
 */
#include "CourtSheetView.h"

#include "CaseDetailSheet.h"
#include "L10n.h"
#include "LinkSheet.h"
#include "ProfileActions.h"
#include "ReviewSheet.h"
#include "ServerSheet.h"
#include "SheetEdits.h"
#include "TextSheet.h"
#include "TextStyles.h"
#include "WebActSheet.h"
#include "Workspace.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

CourtSheetView::CourtSheetView(const CourtSheet &kind, const WindowContext &context, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_context(context)
{
    setObjectName(u"courtSheet"_s);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title(kind));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // build() reads m_kind and m_context, so both have to be set before this call.
    m_content = build();
    column->addWidget(m_content);
    // A review's heading can change while the sheet is open, so the window title is taken from the
    // view and then follows it, replacing the fixed one set above.
    if (auto *review = qobject_cast<ReviewSheet *>(m_content)) {
        setWindowTitle(review->titleLabel()->text());
        connect(review, &ReviewSheet::headingChanged, this, &QWidget::setWindowTitle);
    }
}

QString CourtSheetView::title(const CourtSheet &kind)
{
    switch (kind.kind()) {
    case CourtSheet::Kind::link:
        return L(u"link.title"_s);
    case CourtSheet::Kind::text:
        return L(u"text.title"_s);
    case CourtSheet::Kind::review: {
        // As the sheet's heading, which follows the store (ReviewSheet::headingChanged).
        const ActReview &r = *kind.actReview();
        // Either a target or a match makes the review an update of a known case: with a match and
        // `manual` unset the title is rv.updateTitle, with neither it is rv.newTitle.
        const bool update = r.target || r.match;
        return L(update ? (r.manual ? u"rv.manualUpdateTitle"_s : u"rv.updateTitle"_s)
                        : (r.manual ? u"rv.manualTitle"_s : u"rv.newTitle"_s));
    }
    case CourtSheet::Kind::detail:
        return L(u"case.card"_s);
    case CourtSheet::Kind::web:
        return L(u"web.title"_s);
    case CourtSheet::Kind::server:
        return L(u"srv.title"_s);
    case CourtSheet::Kind::addAccount:
        return L(u"acc.addProfile"_s);
    }
    return L(u"app"_s);
}

QWidget *CourtSheetView::build()
{
    // One view per kind of sheet.
    switch (m_kind.kind()) {
    case CourtSheet::Kind::link:
        return new LinkSheet(m_kind.caseId(), m_context.court, this);
    case CourtSheet::Kind::text:
        return new TextSheet(m_kind.caseId(), m_context.court, this);
    case CourtSheet::Kind::review:
        // The review is dereferenced here and in title(), so a sheet of this kind must carry one.
        // Without a workspace the view gets a null store.
        return new ReviewSheet(*m_kind.actReview(), m_context.court,
                               m_context.workspace ? &m_context.workspace->store() : nullptr, this);
    case CourtSheet::Kind::detail:
        // The card needs a case and dereferences the id; the link, text and web views are handed
        // caseId() as it stands.
        return new CaseDetailSheet(*m_kind.caseId(),
                                   m_context.workspace ? &m_context.workspace->store() : nullptr,
                                   m_context.court, this);
    case CourtSheet::Kind::web:
        return new WebActSheet(m_kind.url(), m_kind.caseId(), m_context.court, this);
    case CourtSheet::Kind::server:
    case CourtSheet::Kind::addAccount:
        // Two kinds share this view; the flag near the end tells it whether it was opened to add
        // an account.
        return new ServerSheet(m_context.court ? m_context.court->windowSheet() : nullptr,
                               m_context.workspace, m_context.manager, &ProfileActions::shared(),
                               m_context.switchProfile, m_kind.kind() == CourtSheet::Kind::addAccount, this);
    }
    // Reached when no case above returned. Leaving out a default label lets a compiler warn about
    // a kind that the switch does not name.
    return placeholder();
}

QWidget *CourtSheetView::placeholder()
{
    // A kind without a view of its own yet shows its title and a way out.
    auto *placeholder = new QWidget(this);
    placeholder->setObjectName(u"sheetPlaceholder"_s);
    auto *column = new QVBoxLayout(placeholder);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(12);
    auto *heading = new QLabel(title(m_kind), placeholder);
    QFont f = TextStyles::font(TextStyles::Style::title3, font());
    f.setWeight(QFont::Bold);
    heading->setFont(f);
    column->addWidget(heading);
    column->addStretch(1);
    auto *buttons = new QDialogButtonBox(placeholder);
    QPushButton *close = buttons->addButton(L(u"close"_s), QDialogButtonBox::RejectRole);
    // Keeps Enter from pressing the button merely because it is the dialog's auto-default one.
    close->setAutoDefault(false);
    // reject() ends in the dialog's finished signal, which MainView uses to clear the controller's
    // sheet.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    placeholder->setMinimumSize(560, 200);
    return placeholder;
}

SheetEdits *CourtSheetView::edits() const
{
    // A cast across from the widget to another base of the same object, which needs the run-time
    // type. It gives null for a view without SheetEdits, so callers have to test the result.
    return dynamic_cast<SheetEdits *>(m_content);
}

bool CourtSheetView::hasUnsavedEdits() const
{
    const SheetEdits *e = edits();
    return e && e->hasUnsavedEdits();
}

CourtSheetView *CourtSheetView::editedSheet(const QWidget *window)
{
    if (!window)
        return nullptr;
    // findChildren() also searches deeper levels. Sheets that are hidden or already marked quiet
    // are passed over, so a sheet whose edits were dealt with at a quit is not asked about again.
    for (CourtSheetView *sheet : window->findChildren<CourtSheetView *>())
        if (!sheet->m_quiet && sheet->isVisible() && sheet->hasUnsavedEdits())
            return sheet;
    return nullptr;
}

void CourtSheetView::askToKeepEdits(std::function<void(bool gone)> then)
{
    // One question at a time; a later way out (the window closing, then quitting) waits for its answer.
    m_then = std::move(then);
    // Only the newest `then` is kept: a second call replaces the stored one and brings the open
    // question to the front.
    if (m_question) {
        m_question->raise();
        m_question->activateWindow();
        return;
    }
    SheetEdits *e = edits();
    if (!e)
        return;
    auto *box =
        new QMessageBox(QMessageBox::Warning, windowTitle(), L(u"edit.saveQ"_s), QMessageBox::NoButton, this);
    box->setObjectName(u"editsQuestion"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(L(u"edit.saveInfo"_s));
    const QString saveText = e->saveText();
    // Edits the sheet's Save cannot take as they stand (a new case with nothing to name it) are kept or
    // dropped, not saved.
    QPushButton *save = saveText.isEmpty() ? nullptr : box->addButton(saveText, QMessageBox::AcceptRole);
    QPushButton *discard = box->addButton(L(u"edit.discard"_s), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(L(u"cancel"_s), QMessageBox::RejectRole);
    discard->setObjectName(u"discard"_s);
    cancel->setObjectName(u"cancel"_s);
    if (save)
        save->setObjectName(u"save"_s);
    // The default is Save, or Cancel where Save is not offered, so Discard is not the preselected
    // answer.
    box->setDefaultButton(save ? save : cancel);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::buttonClicked, this, [this, save, discard](QAbstractButton *chosen) {
        // Taken out of the member first, because saving or discarding may close and even delete
        // this sheet. After that only the local copy and the guarded pointer are used.
        const std::function<void(bool)> then = std::exchange(m_then, {});
        const QPointer<CourtSheetView> self(this);
        SheetEdits *e = edits();
        if (e && chosen && chosen == save)
            e->saveEdits();
        else if (e && chosen == discard)
            e->discardEdits();
        else {
            if (then)
                then(false);
            return;
        }
        // The sheet counts as gone when it was deleted or hidden. If saving leaves it on screen,
        // `then` gets false and the edits are still there.
        const bool gone = !self || self->isHidden();
        if (then)
            then(gone);
    });
    m_question = box;
    box->open();
}

CourtSheetView::Kept CourtSheetView::keepEditsWithoutQuestion()
{
    SheetEdits *e = edits();
    // With nothing to keep, the default result is returned: Way::saved with an empty `where`.
    if (!e || !e->hasUnsavedEdits())
        return {};
    // The answer is now decided here, so a question still open over the sheet is taken down first.
    if (m_question)
        m_question->close();
    if (e->savesWithoutQuestion()) {
        e->saveEdits();
        return {};
    }
    // Left on screen either way until the quit ends: closing it would count as a discard, which would also
    // take an earlier draft of it away.
    m_quiet = true;
    QString reason;
    // keepDraft() returns the place of the draft, or nothing, in which case `reason` is passed on
    // as the explanation.
    if (const std::optional<QString> where = e->keepDraft(&reason))
        return {Kept::Way::draft, *where};
    return {Kept::Way::lost, reason};
}

void CourtSheetView::closeQuietly()
{
    // Has to be set before close(), because closeEvent() would otherwise ignore the event and ask
    // about unsaved edits.
    m_quiet = true;
    if (m_question)
        m_question->close();
    close();
}

void CourtSheetView::keyPressEvent(QKeyEvent *event)
{
    const SheetEdits *e = edits();
    // QDialog turns Escape into reject(), so the question must come before the base class sees the
    // key. Views that do not ask on Escape, and those without changes, go on to the base class.
    if (!m_quiet && event->matches(QKeySequence::Cancel) && e && e->asksOnEscape() && e->hasUnsavedEdits()) {
        event->accept();
        askToKeepEdits({});
        return;
    }
    QDialog::keyPressEvent(event);
}

void CourtSheetView::closeEvent(QCloseEvent *event)
{
    // The sheet's own close button: as closing a window with unsaved edits.
    if (!m_quiet && isVisible() && hasUnsavedEdits()) {
        // Ignoring the event keeps the sheet up while the question, which does not block, waits
        // for its answer.
        event->ignore();
        askToKeepEdits({});
        return;
    }
    QDialog::closeEvent(event);
}
