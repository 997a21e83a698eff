/*
 * Builds the case card and carries its edits into the working copy m_copy, the state from which
 * the fields, hearing rows, act rows and header are filled. The constructor loads m_copy first,
 * because the build methods read it while making their widgets. From then on a widget reports a
 * change, m_copy takes it, and showHeader(), placeRows() or fillActs() brings the affected part of
 * the view up to date. save() and saveAnd() hand m_copy to the store, and closing always goes
 * through the controller's setSheet().
 */
#include "CaseDetailSheet.h"

#include "CardSection.h"
#include "CaseHearingRow.h"
#include "CaseStore.h"
#include "CourtController.h"
#include "DateText.h"
#include "GrowingTextEdit.h"
#include "L10n.h"
#include "PauseTimer.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The font derives from the parent's, so the parent must already have its final font. Plain text
// format shows any markup in a case's data literally.
QLabel *mutedLabel(const QString &text, TextStyles::Style style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyles::font(style, parent->font()));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ViewPalette::color(ThemeColors::current().secondaryInk));
    label->setPalette(p);
    return label;
}

// The key becomes the object name, by which button() finds the button. Auto-default is off so that
// a focused button doesn't take Return away from Save.
QPushButton *borderless(const QString &key, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(key);
    b->setFlat(true);
    b->setAutoDefault(false);
    return b;
}

} // namespace

CaseDetailSheet::CaseDetailSheet(const QUuid &caseId, CaseStore *store, CourtController *court,
                                 QWidget *parent)
    : QWidget(parent), m_copy(caseId), m_store(store), m_courtController(court)
{
    setObjectName(u"caseCard"_s);
    setMinimumSize(800, 680);
    if (store)
        m_copy.load(store->cases());
    const ThemeColors &t = ThemeColors::current();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    // Header: the case's number (or the card's name) and its court.
    auto *header = new QHBoxLayout;
    const QFont titleFont = TextStyles::font(TextStyles::Style::title, font());
    auto *icon = new QLabel(this);
    icon->setPixmap(TintedIcon::pixmap(u"building.columns"_s, ViewPalette::color(t.accent),
                                       QFontMetrics(titleFont).height(), devicePixelRatioF()));
    header->addWidget(icon, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(u"cardTitle"_s);
    m_title->setTextFormat(Qt::PlainText);
    QFont title3 = TextStyles::font(TextStyles::Style::title3, font());
    title3.setWeight(QFont::Bold);
    m_title->setFont(title3);
    m_court = mutedLabel(QString(), TextStyles::Style::callout, this);
    m_court->setObjectName(u"cardCourt"_s);
    titles->addWidget(m_title);
    titles->addWidget(m_court);
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always shown takes the same width whether or not the body overflows, so the
    // fields don't rewrap when a growing card starts to scroll.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 4, 0, 4);
    bodyColumn->setSpacing(18);
    buildFields(bodyColumn);
    bodyColumn->addWidget(buildHearings());
    bodyColumn->addWidget(buildActs());
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // Footer.
    auto *footer = new QHBoxLayout;
    auto *remove = new QPushButton(L(u"delete"_s), this);
    remove->setObjectName(u"delete"_s);
    remove->setAutoDefault(false);
    QPalette danger = remove->palette();
    danger.setColor(QPalette::ButtonText, ViewPalette::tint(Quadrant::doNow));
    remove->setPalette(danger);
    m_archive = new QPushButton(this);
    m_archive->setObjectName(u"archive"_s);
    m_archive->setAutoDefault(false);
    auto *cancelButton = new QPushButton(L(u"cancel"_s), this);
    cancelButton->setObjectName(u"cancel"_s);
    cancelButton->setAutoDefault(false);
    auto *saveButton = new QPushButton(L(u"save"_s), this);
    saveButton->setObjectName(u"save"_s);
    // Save is the dialog's default button; the card's other push buttons turn auto-default off, so
    // Return keeps leading here.
    saveButton->setDefault(true);
    footer->addWidget(remove);
    footer->addWidget(m_archive);
    footer->addStretch(1);
    footer->addWidget(cancelButton);
    footer->addWidget(saveButton);
    column->addLayout(footer);

    connect(remove, &QPushButton::clicked, this, &CaseDetailSheet::deleteCase);
    connect(m_archive, &QPushButton::clicked, this, &CaseDetailSheet::toggleArchive);
    connect(cancelButton, &QPushButton::clicked, this, &CaseDetailSheet::cancel);
    connect(saveButton, &QPushButton::clicked, this, &CaseDetailSheet::save);

    showHeader();
    if (!m_copy.loaded()) {
        // The case left the store between the click and the card: there is nothing to edit, and storing the
        // blank card would make a case nobody asked for.
        for (QPushButton *b : findChildren<QPushButton *>())
            b->setEnabled(b == cancelButton);
        if (court) {
            const QPointer<CourtController> courtPtr = court;
            const QString id = CourtSheet::detail(caseId).id();
            // Queued, so the sheet is cleared from the event loop after this constructor has
            // returned, not while the card is still being built. The lambda captures no part of
            // the card, which may be gone by then.
            QMetaObject::invokeMethod(
                court,
                [courtPtr, id] {
                    // Another sheet may have opened before this call runs; comparing ids closes
                    // only the one that belongs to this case.
                    if (courtPtr && courtPtr->sheet() && courtPtr->sheet()->id() == id)
                        courtPtr->setSheet(std::nullopt);
                },
                Qt::QueuedConnection);
        }
    }
    if (GrowingTextEdit *first = m_fields.value(CaseField::number))
        first->setFocus();
}

// Lays out one labelled row for each case field, then the notes, in a grid whose second column
// takes the spare width. Each edit writes straight through to m_copy, so saving needs no
// collecting pass over the widgets.
void CaseDetailSheet::buildFields(QVBoxLayout *column)
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Within this method the lambda's name hides the member addRow(), which makes hearing rows. It
    // captures the row counter by reference, so the notes land below the last field.
    auto addRow = [&](const QString &label, GrowingTextEdit *edit) {
        QLabel *l = mutedLabel(label, TextStyles::Style::body, this);
        // Level with the first line of the box beside it.
        l->setContentsMargins(0, 7, 0, 0);
        l->setBuddy(edit);
        edit->setPlaceholderText(label);
        edit->setAccessibleName(label);
        grid->addWidget(l, row, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(edit, row, 1, Qt::AlignTop);
        ++row;
    };
    for (CaseField f : CaseFields::all()) {
        auto *edit = new GrowingTextEdit(1, 5, GrowingTextEdit::Frame::own, this);
        edit->setObjectName(u"field."_s + CaseFields::rawValue(f));
        // The text is set before textChanged is connected; otherwise filling the field would
        // itself be reported to m_copy as an edit.
        edit->setPlainText(m_copy.field(f));
        addRow(CaseFields::label(f), edit);
        m_fields.insert(f, edit);
        connect(edit, &QPlainTextEdit::textChanged, this, [this, f, edit] {
            m_copy.setField(f, edit->toPlainText());
            // Only these two fields feed the header, so typing in the others leaves it alone.
            if (f == CaseField::number || f == CaseField::court)
                showHeader();
        });
    }
    m_notes = new GrowingTextEdit(2, 6, GrowingTextEdit::Frame::own, this);
    m_notes->setObjectName(u"notes"_s);
    m_notes->setPlainText(m_copy.notes());
    addRow(L(u"notes"_s), m_notes);
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_copy.setNotes(m_notes->toPlainText()); });
    column->addLayout(grid);
}

// The rows get a layout of their own inside the section, so their indices start at 0, as
// placeRows() expects, and the add button stays below however many rows there are.
QWidget *CaseDetailSheet::buildHearings()
{
    auto *section = new CardSection(u"calendar"_s, L(u"case.hearings"_s), this);
    section->setObjectName(u"hearingsSection"_s);
    m_hearingList = new QVBoxLayout;
    m_hearingList->setContentsMargins(0, 0, 0, 0);
    m_hearingList->setSpacing(8);
    section->content()->addLayout(m_hearingList);
    for (const Hearing &h : m_copy.hearings())
        addRow(h);
    // addRow() only creates and registers the rows; this call puts them into the layout, in the
    // copy's order.
    placeRows();

    auto *add = new QPushButton(L(u"case.addHearing"_s), section);
    add->setObjectName(u"case.addHearing"_s);
    add->setFlat(true);
    add->setAutoDefault(false);
    add->setIcon(QIcon(TintedIcon::pixmap(u"plus"_s, ViewPalette::color(ThemeColors::current().accent), 14,
                                          devicePixelRatioF())));
    section->content()->addWidget(add, 0, Qt::AlignLeading);
    connect(add, &QPushButton::clicked, this, &CaseDetailSheet::addHearing);
    return section;
}

QWidget *CaseDetailSheet::buildActs()
{
    auto *section = new CardSection(u"doc.on.doc"_s, L(u"case.acts"_s), this);
    section->setObjectName(u"actsSection"_s);
    m_actList = new QVBoxLayout;
    m_actList->setContentsMargins(0, 0, 0, 0);
    m_actList->setSpacing(6);
    section->content()->addLayout(m_actList);
    fillActs();

    auto *buttons = new QHBoxLayout;
    const QString more = u"\u2026"_s;
    // Each key serves twice, as the button's object name and as the key of its caption.
    const struct
    {
        QString key;
        FollowUp followUp;
    } acts[] = {
        {u"act.file"_s, [](CourtController &c, const QUuid &id) { c.pickFiles(id); }},
        {u"act.link"_s, [](CourtController &c, const QUuid &id) { c.setSheet(CourtSheet::link(id)); }},
        {u"act.text"_s, [](CourtController &c, const QUuid &id) { c.setSheet(CourtSheet::text(id)); }},
    };
    for (const auto &act : acts) {
        QPushButton *b = borderless(act.key, L(act.key) + more, section);
        // The follow-up is captured by value because the table is local to this method, while the
        // click comes long after it has returned.
        connect(b, &QPushButton::clicked, this, [this, followUp = act.followUp] { saveAnd(followUp); });
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    section->content()->addLayout(buttons);
    return section;
}

// Creates the row for a hearing and registers it by id without placing it, so callers must follow
// with placeRows().
void CaseDetailSheet::addRow(const Hearing &h)
{
    if (m_rows.contains(h.id))
        return; // a second hearing with one id is edited through the first
    auto *row = new CaseHearingRow(h, this);
    m_rows.insert(h.id, row);
    // The row hands over the whole edited hearing. Once the copy has it, the rows are placed
    // again, since the change can alter the order of the list.
    connect(row, &CaseHearingRow::edited, this, [this](const Hearing &edited) {
        m_copy.setHearing(edited);
        placeRows();
    });
    connect(row, &CaseHearingRow::removeRequested, this, &CaseDetailSheet::removeHearing);
}

// Brings the rows into the copy's order with as few moves as the walk finds necessary. At each
// step the positions before `at` are already right. With rows A, B, C and hearings B, A, C, B
// moves from 1 to 0, after which A and C are found in place.
void CaseDetailSheet::placeRows()
{
    // Rows are moved, never rebuilt, so a picker being typed into keeps its focus when its date moves it.
    int at = 0;
    for (const Hearing &h : m_copy.hearings()) {
        CaseHearingRow *row = m_rows.value(h.id);
        const int index = row ? m_hearingList->indexOf(row) : -1;
        // A row found before `at` was placed earlier in this same pass. For hearings A, A, B, the
        // second A has index 0 while `at` is 1, so it is skipped and B still goes to 1.
        if (!row || (index >= 0 && index < at))
            continue; // a second hearing with the same id has no row of its own
        if (index != at) {
            // A new row has index -1 and isn't in the layout yet. An existing one sits after `at`,
            // so taking it out doesn't shift the insert position.
            if (index >= 0)
                m_hearingList->removeWidget(row);
            m_hearingList->insertWidget(at, row);
        }
        ++at;
    }
}

// Read from the layout rather than from m_rows, because a hash has no useful order.
QList<CaseHearingRow *> CaseDetailSheet::hearingRows() const
{
    QList<CaseHearingRow *> rows;
    for (int i = 0; i < m_hearingList->count(); ++i)
        if (auto *row = qobject_cast<CaseHearingRow *>(m_hearingList->itemAt(i)->widget()))
            rows.append(row);
    return rows;
}

void CaseDetailSheet::addHearing()
{
    const QUuid id = m_copy.addHearing();
    // The row must be registered before placeRows() runs, which skips a hearing without one.
    addRow(m_copy.hearing(id));
    placeRows();
}

void CaseDetailSheet::removeHearing(const QUuid &id)
{
    m_copy.removeHearing(id);
    // take() also drops the id from m_rows, so hearingRow() no longer returns the dying row; an
    // unknown id gives null and nothing happens.
    if (CaseHearingRow *row = m_rows.take(id)) {
        m_hearingList->removeWidget(row);
        // Deletion waits for the event loop, and a widget out of its layout would stay visible
        // until then.
        row->hide();
        row->deleteLater(); // its own button is still reporting the click
    }
}

// Rebuilds the act list from m_copy: old rows go first, then either one row per attachment or a
// single placeholder label is added. Called once while building and again after each removal.
void CaseDetailSheet::fillActs()
{
    while (QLayoutItem *item = m_actList->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // Deferred because a removal gets here from the click of a button inside one of these
            // very rows.
            w->deleteLater();
        }
        // takeAt() passes the layout item to the caller; deleting it frees the item but not its
        // widget.
        delete item;
    }
    const ThemeColors &t = ThemeColors::current();
    const QList<CaseAttachment> &acts = m_copy.copy().attachments;
    if (acts.isEmpty()) {
        QLabel *none = mutedLabel(L(u"case.noActs"_s), TextStyles::Style::callout, this);
        none->setObjectName(u"noActs"_s);
        m_actList->addWidget(none);
        return;
    }
    for (const CaseAttachment &a : acts) {
        auto *row = new QWidget(this);
        row->setObjectName(u"actRow"_s);
        row->setProperty("attachmentId", a.id);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *icon = new QLabel(row);
        icon->setPixmap(TintedIcon::pixmap(a.file ? u"doc.richtext"_s : u"link"_s,
                                           ViewPalette::color(t.accent), 18, devicePixelRatioF()));
        line->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        // The act type is the title when there is one, with the date, if known, and the name
        // beneath it; otherwise the name serves as the title.
        auto *title = new QLabel(a.actType.isEmpty() ? a.name : a.actType, row);
        title->setObjectName(u"actTitle"_s);
        title->setTextFormat(Qt::PlainText);
        // An ignored width hint lets the label shrink below its text, so a long name can't force
        // the card wider.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QStringList detail;
        if (a.actDate)
            detail.append(DateText::format(*a.actDate, u"dMMMy"_s));
        detail.append(a.name);
        QLabel *detailLabel = mutedLabel(detail.join(u" \u00b7 "_s), TextStyles::Style::caption, row);
        detailLabel->setObjectName(u"actDetail"_s);
        detailLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(title);
        texts->addWidget(detailLabel);
        line->addLayout(texts, 1);
        QPushButton *open = borderless(u"open"_s, L(u"open"_s), row);
        line->addWidget(open);
        auto *remove = new QToolButton(row);
        remove->setObjectName(u"removeAct"_s);
        remove->setAutoRaise(true);
        remove->setIcon(QIcon(TintedIcon::pixmap(u"xmark.circle"_s, ViewPalette::color(t.secondaryInk), 16,
                                                 devicePixelRatioF())));
        remove->setToolTip(L(u"delete"_s));
        remove->setAccessibleName(L(u"delete"_s));
        line->addWidget(remove);
        m_actList->addWidget(row);

        // The attachment is captured by value, so the button doesn't depend on the copy's list,
        // which changes when acts are removed.
        connect(open, &QPushButton::clicked, this, [this, a] {
            if (m_courtController)
                m_courtController->open(a); // runs on by itself; the card stays
        });
        connect(remove, &QToolButton::clicked, this, [this, id = a.id] {
            // This touches only the working copy: the store still has the attachment until the
            // card is saved, and Cancel leaves it there.
            m_copy.removeAttachment(id);
            fillActs();
        });
    }
}

// The filter on the object name leaves out the placeholder label, so a case without acts gives an
// empty list.
QList<QWidget *> CaseDetailSheet::actRows() const
{
    QList<QWidget *> rows;
    for (int i = 0; i < m_actList->count(); ++i) {
        QWidget *w = m_actList->itemAt(i)->widget();
        if (w && w->objectName() == u"actRow")
            rows.append(w);
    }
    return rows;
}

// Searches the card's descendants by object name, so changing a name breaks the callers that use
// it. The result is null when no push button has that name.
QPushButton *CaseDetailSheet::button(const QString &key) const
{
    return findChild<QPushButton *>(key);
}

// Must run after any change to the number, the court or the archived state, since the labels
// aren't bound to m_copy. An empty court hides its label, so it leaves no gap under the title.
void CaseDetailSheet::showHeader()
{
    m_title->setText(m_copy.title());
    const QString court = m_copy.copy().court;
    m_court->setText(court);
    m_court->setVisible(!court.isEmpty());
    // The caption names what a click will do, not the current state: an archived case offers to be
    // unarchived.
    m_archive->setText(L(m_copy.archived() ? u"case.unarchive"_s : u"case.archive"_s));
}

void CaseDetailSheet::toggleArchive()
{
    m_copy.toggleArchived();
    showHeader();
}

void CaseDetailSheet::leave()
{
    if (m_courtController)
        m_courtController->setSheet(std::nullopt);
}

// The copy is written before the sheet is cleared. If the store is gone, nothing is written and
// the card still closes.
void CaseDetailSheet::save()
{
    if (m_store)
        m_copy.save(*m_store);
    leave();
}

QString CaseDetailSheet::saveText() const
{
    return L(u"save"_s);
}

// Nothing needs undoing: the edits live only in m_copy and are dropped by not being saved.
void CaseDetailSheet::cancel()
{
    leave();
}

void CaseDetailSheet::deleteCase()
{
    // The card goes first; the alert then runs on its own, and nothing of the card is touched after.
    const QPointer<CourtController> court = m_courtController;
    // The case and the loaded flag are copied into locals so that the steps after closing don't
    // read the card's members.
    const CourtCase c = m_copy.copy();
    const bool loaded = m_copy.loaded();
    if (!court)
        return;
    court->setSheet(std::nullopt);
    // The controller is checked again because clearing the sheet runs code outside this method. A
    // card that never loaded its case has nothing to delete and asks no question.
    if (loaded && court)
        court->confirmDelete(c);
}

// Storing comes first, so the follow-up finds the case as edited, and the edits are kept even if
// the controller is gone and the follow-up can't run.
void CaseDetailSheet::saveAnd(FollowUp followUp)
{
    if (m_store)
        m_copy.save(*m_store);
    const QPointer<CourtController> court = m_courtController;
    const QUuid id = m_copy.caseId();
    if (!court)
        return;
    court->setSheet(std::nullopt);
    // The delayed call holds the controller pointer, the id and the follow-up, but not the card,
    // which has been closed by then. The controller may also go away during the wait, hence the
    // check when the call runs.
    PauseTimer::once(followUpDelayMs, court, [court, id, followUp = std::move(followUp)] {
        if (court)
            followUp(*court, id);
    });
}
