/*
 * Builds and runs the sheet in which an act, read or entered by hand, is checked before it is
 * saved as a case. Widgets write each edit into m_state, and refresh() reads the heading, banners,
 * buttons and hearing row back out of it, so the state decides what is shown. Whether a stored
 * case matches sets the layout: refresh() has the field grid rebuilt when a match appears or
 * vanishes. Saving and cancelling share the m_done flag and both end in SheetClose::close, so only
 * the first of them takes effect.
 */
#include "ReviewSheet.h"

#include "Banner.h"
#include "Boxed.h"
#include "CaseStore.h"
#include "Clock.h"
#include "GrowingTextEdit.h"
#include "Icons.h"
#include "L10n.h"
#include "Lang.h"
#include "ReviewDrafts.h"
#include "SheetClose.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString warningIcon = u"exclamationmark.triangle.fill"_s;
const QString matchIcon = u"info.circle"_s;

void mute(QWidget *w)
{
    // Works on a copy of the widget's own palette and changes WindowText alone, the role a label
    // draws its text with, so its other colours stay as they were.
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, ViewPalette::color(ThemeColors::current().secondaryInk));
    w->setPalette(p);
}

// The picker's format: the language's short date with the full year, and its short time when known.
QString pickerFormat(const QLocale &locale, bool withTime)
{
    // Short formats often carry a two-digit year: "dd.MM.yy" becomes "dd.MM.yyyy". A format that
    // already has four is left alone, since replacing each "yy" in "yyyy" would give eight
    // letters.
    QString date = locale.dateFormat(QLocale::ShortFormat);
    if (!date.contains(u"yyyy"_s))
        date.replace(u"yy"_s, u"yyyy"_s);
    return withTime ? date + u' ' + locale.timeFormat(QLocale::ShortFormat) : date;
}

// The picker works in wall-clock time of the user's zone, held as UTC so that the system zone plays no part.
QDateTime wallClock(const QDateTime &instant)
{
    // With a zone two hours ahead of UTC, an instant of 07:00 UTC comes out as 09:00 labelled UTC:
    // the digits are the user's, the label is only a carrier. Such a value must go back through
    // fromWallClock() before it is used as an instant.
    const QDateTime local = instant.toTimeZone(Clock::timeZone());
    return QDateTime(local.date(), local.time(), QTimeZone::utc());
}

QDateTime fromWallClock(const QDateTime &wall)
{
    // The inverse of wallClock(): the same digits are read in the user's zone again, so 09:00 from
    // the picker becomes 07:00 UTC in a zone two hours ahead.
    return QDateTime(wall.date(), wall.time(), Clock::timeZone());
}

} // namespace

ReviewSheet::ReviewSheet(const ActReview &review, CourtController *court, CaseStore *store, QWidget *parent)
    : QWidget(parent), m_state(review), m_court(court), m_store(store)
{
    setObjectName(u"reviewSheet"_s);
    // Has to come before the builders, which read the room, the hearing and the ticks from the
    // state as they create their widgets.
    m_state.setup(existing());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);
    column->addWidget(buildHeader());

    if (const std::optional<QString> error = m_state.readErrorText()) {
        m_errorBanner =
            new Banner(warningIcon, ViewPalette::color(ThemeColors::current().warning), *error, this);
        m_errorBanner->setObjectName(u"readErrorBanner"_s);
        column->addWidget(m_errorBanner);
    }
    if (m_state.review().kept) {
        m_draftBanner =
            new Banner(matchIcon, ViewPalette::color(ThemeColors::current().accent), L(u"rv.draft"_s), this);
        m_draftBanner->setObjectName(u"draftBanner"_s);
        column->addWidget(m_draftBanner);
    }
    if (const std::optional<QString> cut = m_state.cutText()) {
        m_cutBanner = new Banner(warningIcon, ViewPalette::color(ThemeColors::current().warning), *cut, this);
        m_cutBanner->setObjectName(u"cutBanner"_s);
        column->addWidget(m_cutBanner);
    }
    // This banner and the two after it depend on the stored match, which can change while the
    // sheet is open. They therefore exist from the start with no text, and refresh() fills, shows
    // or hides them. The ones above are made once, from the review as it was opened, and only if
    // there is something to say.
    m_numberBanner = new Banner(warningIcon, ViewPalette::color(ThemeColors::current().warning), {}, this);
    m_numberBanner->setObjectName(u"numberBanner"_s);
    column->addWidget(m_numberBanner);
    m_matchBanner = new Banner(matchIcon, ViewPalette::color(ThemeColors::current().accent), {}, this);
    m_matchBanner->setObjectName(u"matchBanner"_s);
    column->addWidget(m_matchBanner);
    m_sameNumberBanner =
        new Banner(warningIcon, ViewPalette::color(ThemeColors::current().warning), {}, this);
    m_sameNumberBanner->setObjectName(u"sameNumberBanner"_s);
    column->addWidget(m_sameNumberBanner);

    auto *scroll = new QScrollArea(this);
    scroll->setFocusPolicy(Qt::NoFocus); // no Tab stop of its own between the fields and the hearing
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that came and went would change the width left for the fields and rewrap their text as
    // they grow.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 4, 8, 4);
    m_body->setSpacing(16);
    m_body->addWidget(buildHearingBox());
    // Takes up the spare height, so the hearing box stays directly under the fields when they are
    // short.
    m_body->addStretch(1);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    column->addWidget(buildButtons());

    // The order matters: buildGrid() needs m_body and sets m_compare, which refresh() then tests,
    // and refresh() touches the header, banners, buttons and hearing row, so all of these must
    // have been built.
    buildGrid();
    refresh();
    // A case added, changed or deleted elsewhere can create or remove the match while the sheet is
    // open, which switches it between the new-case and the comparison layout.
    if (m_store)
        connect(m_store, &CaseStore::casesChanged, this, &ReviewSheet::refresh);
    setFixedSize(820, 660);
    if (GrowingTextEdit *first = m_edits.value(CaseField::number))
        first->setFocus();
}

std::optional<CourtCase> ReviewSheet::existing() const
{
    // Looked up afresh on each call instead of being cached, so callers judge the store as it is
    // now. Without a store there is no match, and the sheet keeps its new-case layout.
    return m_store ? m_state.existing(m_store->cases()) : std::nullopt;
}

QWidget *ReviewSheet::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_icon = new QLabel(header);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(header);
    QFont titleFont = TextStyles::font(TextStyles::Style::title3, font());
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_subtitle = new QLabel(header);
    m_subtitle->setFont(TextStyles::font(TextStyles::Style::callout, font()));
    // Left to itself, QLabel would guess the format and could draw a text with angle brackets as
    // markup.
    m_subtitle->setTextFormat(Qt::PlainText);
    // With its width hint ignored, a long subtitle cannot push the layout wider; refresh() puts
    // the full text in the tooltip.
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    mute(m_subtitle);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    return header;
}

QWidget *ReviewSheet::buildHearingBox()
{
    const ThemeColors &colors = ThemeColors::current();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_hearingSwitch = new QCheckBox(L(u"rv.addHearing"_s), content);
    m_hearingSwitch->setObjectName(u"hearingSwitch"_s);
    m_hearingSwitch->setFont(TextStyles::font(TextStyles::Style::headline, font()));
    column->addWidget(m_hearingSwitch);

    m_hearingRow = new QWidget(content);
    auto *row = new QHBoxLayout(m_hearingRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto *whenLabel = new QLabel(L(u"when"_s), m_hearingRow);
    m_when = new QDateTimeEdit(m_hearingRow);
    m_when->setObjectName(u"hearingWhen"_s);
    m_when->setLocale(Langs::locale(Langs::current()));
    // Matches the UTC label that wallClock() puts on its values, so the picker shows their digits
    // without converting them.
    m_when->setTimeSpec(Qt::UTC);
    m_when->setCalendarPopup(true);
    m_when->setAccessibleName(L(u"when"_s));
    whenLabel->setBuddy(m_when);
    m_hasTime = new QCheckBox(L(u"rv.hasTime"_s), m_hearingRow);
    m_hasTime->setObjectName(u"hasTime"_s);
    m_room = new QLineEdit(m_hearingRow);
    m_room->setObjectName(u"room"_s);
    m_room->setPlaceholderText(L(u"room"_s));
    m_room->setFixedWidth(90);
    m_room->setText(m_state.room());
    row->addWidget(whenLabel);
    row->addWidget(m_when);
    row->addWidget(m_hasTime);
    row->addWidget(m_room);
    row->addStretch(1);
    column->addWidget(m_hearingRow);

    m_markPostponed = new QCheckBox(L(u"rv.markPostponed"_s), content);
    m_markPostponed->setObjectName(u"markPostponed"_s);
    column->addWidget(m_markPostponed);

    m_noHearing =
        new QLabel(L(m_state.review().manual ? u"rv.noHearingManual"_s : u"rv.noHearing"_s), content);
    m_noHearing->setObjectName(u"noHearing"_s);
    m_noHearing->setFont(TextStyles::font(TextStyles::Style::callout, font()));
    m_noHearing->setWordWrap(true);
    mute(m_noHearing);
    column->addWidget(m_noHearing);

    // Fills the controls before the connections below exist, so opening the sheet does not count
    // as an edit.
    showHearing();

    // The state hears of the switch first; the picker and the row are then read back from it, so
    // they show what it holds after the change.
    connect(m_hearingSwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_state.setAddHearing(on);
        showHearing();
        refreshHearing(existing());
    });
    connect(m_when, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime &wall) { m_state.setHearing(fromWallClock(wall)); });
    connect(m_hasTime, &QCheckBox::toggled, this, [this](bool on) {
        m_state.setHearingHasTime(on);
        // Switching to a format without a time could otherwise send the shortened value to
        // setHearing() and overwrite the hearing: one at 14:30 might come back as 00:00 once the
        // time is ticked again. Blocked, the state keeps 14:30 and the picker is reloaded from it.
        const QSignalBlocker quiet(m_when);
        m_when->setDisplayFormat(pickerFormat(m_when->locale(), on));
        // A format of the date alone drops the picker's time: it shows the hearing's again.
        m_when->setDateTime(wallClock(m_state.shownHearing()));
        fitWhen();
    });
    connect(m_room, &QLineEdit::textChanged, this, [this](const QString &room) { m_state.setRoom(room); });
    connect(m_markPostponed, &QCheckBox::toggled, this, [this](bool on) { m_state.setMarkPostponed(on); });

    auto *box =
        new Boxed(content, 14, ViewPalette::color(colors.field), QColor(), QMargins(14, 14, 14, 14), this);
    box->setObjectName(u"hearingBox"_s);
    // Keeps the box from growing taller than its content needs, which leaves the surplus to the
    // stretch below it.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return box;
}

QWidget *ReviewSheet::buildButtons()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    m_openAct = new QPushButton(L(u"case.openAct"_s), bar);
    m_openAct->setIcon(TintedIcon::icon(u"doc.text.magnifyingglass"_s,
                                        ViewPalette::color(ThemeColors::current().primaryInk), 16));
    m_cancel = new QPushButton(L(u"cancel"_s), bar);
    m_add = new QPushButton(L(u"rv.add"_s), bar);
    m_createNew = new QPushButton(L(u"rv.createNew"_s), bar);
    m_update = new QPushButton(L(u"rv.update"_s), bar);
    m_openAct->setObjectName(u"openAct"_s);
    m_cancel->setObjectName(u"reviewCancel"_s);
    m_add->setObjectName(u"reviewAdd"_s);
    m_createNew->setObjectName(u"reviewCreateNew"_s);
    m_update->setObjectName(u"reviewUpdate"_s);
    // A focused secondary button takes Return for itself; anywhere else Return presses the main button.
    m_add->setAutoDefault(false);
    m_update->setAutoDefault(false);
    row->addWidget(m_openAct);
    row->addStretch(1);
    row->addWidget(m_cancel);
    row->addWidget(m_add);
    row->addWidget(m_createNew);
    row->addWidget(m_update);
    // Fixed for the life of the sheet: a review without an attachment has nothing to open.
    m_openAct->setVisible(m_state.review().attachment.has_value());

    connect(m_openAct, &QPushButton::clicked, this, [this] {
        if (m_court && m_state.review().attachment)
            m_court->open(*m_state.review().attachment); // runs on by itself; the sheet stays
    });
    connect(m_cancel, &QPushButton::clicked, this, &ReviewSheet::cancel);
    // Both of the next two buttons create a case. refresh() shows the first when nothing matches
    // and the second beside the update button when something does, so they are never on offer
    // together.
    connect(m_add, &QPushButton::clicked, this, &ReviewSheet::saveNew);
    connect(m_createNew, &QPushButton::clicked, this, &ReviewSheet::saveNew);
    connect(m_update, &QPushButton::clicked, this, &ReviewSheet::saveUpdate);
    return bar;
}

void ReviewSheet::buildGrid()
{
    // The match decides the shape of the grid: without one, a row is label and edit; with one, it
    // is label, stored value, edit and a tick for taking the new value. m_compare records the
    // choice for refresh() and the save methods.
    const std::optional<CourtCase> stored = existing();
    m_compare = stored.has_value();
    // Remembered by field and not by widget, because the edit that has the focus is replaced along
    // with the grid.
    std::optional<CaseField> focused;
    if (m_grid) {
        // The edits live in the state, so a new grid shows them as they were typed.
        for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
            if (it.value()->hasFocus())
                focused = it.key();
        delete m_grid;
    }
    // The three maps point into the grid just replaced. In the two-column layout m_stored and
    // m_take stay empty, so lookups in them give null.
    m_edits.clear();
    m_stored.clear();
    m_take.clear();

    m_grid = new QWidget;
    m_grid->setObjectName(m_compare ? u"compareGrid"_s : u"editorGrid"_s);
    auto *grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);

    int row = 0;
    if (m_compare) {
        QFont caption = TextStyles::font(TextStyles::Style::caption, font());
        caption.setBold(true);
        const QString entered = L(m_state.review().manual ? u"rv.entered"_s : u"rv.fromAct"_s);
        const QStringList heads = {QString(), L(u"rv.now"_s), entered, L(u"rv.take"_s)};
        for (int col = 0; col < heads.size(); ++col) {
            auto *head = new QLabel(heads[col], m_grid);
            head->setFont(caption);
            mute(head);
            grid->addWidget(head, row, col, Qt::AlignLeft | Qt::AlignBottom);
        }
        ++row;
    }
    const int editColumn = m_compare ? 2 : 1;
    for (CaseField f : CaseFields::all()) {
        auto *label = new QLabel(CaseFields::label(f), m_grid);
        mute(label);
        label->setContentsMargins(0, 6, 0, 0); // level with the field's first line
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignTop);

        if (m_compare) {
            auto *now = new QLabel(m_grid);
            now->setObjectName(u"stored_"_s + CaseFields::rawValue(f));
            now->setTextFormat(Qt::PlainText);
            now->setWordWrap(true);
            now->setFixedWidth(250);
            // Room for four lines plus the 6 pixels of top margin: at a line spacing of 16 that is
            // 4 * 16 + 6 = 70. What is longer is cut off here and can be read in the tooltip set
            // by refresh().
            now->setMaximumHeight(4 * now->fontMetrics().lineSpacing() + 6);
            now->setContentsMargins(0, 6, 0, 0);
            now->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            mute(now);
            grid->addWidget(now, row, 1, Qt::AlignLeft | Qt::AlignTop);
            m_stored.insert(f, now);
        }

        auto *edit = new GrowingTextEdit(1, 5);
        edit->setObjectName(u"field_"_s + CaseFields::rawValue(f));
        edit->setPlaceholderText(CaseFields::label(f));
        edit->setAccessibleName(CaseFields::label(f));
        // Set before textChanged is connected, so filling the field neither writes to the state
        // nor starts a refresh in the middle of building.
        edit->setPlainText(m_state.field(f));
        label->setBuddy(edit);
        grid->addWidget(new Boxed(edit, m_grid), row, editColumn, Qt::AlignTop);
        m_edits.insert(f, edit);
        // Each change goes to the state before refresh() runs, since the match, the banners and
        // canAdd() are worked out from the state and would otherwise lag one edit behind.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, f, edit] {
            m_state.setField(f, edit->toPlainText());
            refresh();
        });

        if (m_compare) {
            auto *take = new QCheckBox(m_grid);
            take->setObjectName(u"take_"_s + CaseFields::rawValue(f));
            take->setAccessibleName(L(u"rv.take"_s) + u": "_s + CaseFields::label(f));
            take->setChecked(m_state.accepts(f));
            grid->addWidget(take, row, 3, Qt::AlignCenter | Qt::AlignTop);
            m_take.insert(f, take);
            connect(take, &QCheckBox::toggled, this, [this, f](bool on) { m_state.setAccepted(f, on); });
        }
        ++row;
    }
    grid->setColumnStretch(editColumn, 1);
    // Index 0 puts the grid above the hearing box, on the first build as well as on later ones.
    m_body->insertWidget(0, m_grid);
    if (focused)
        m_edits.value(*focused)->setFocus();
}

void ReviewSheet::refresh()
{
    // One lookup serves the whole pass, so the grid, the banners and the hearing row all speak of
    // the same case.
    const std::optional<CourtCase> stored = existing();
    // Only gaining or losing a match needs another grid. If the stored values change, or another
    // case matches, the labels are updated further down and the edits keep their focus and cursor.
    if (stored.has_value() != m_compare)
        buildGrid();

    const ThemeColors &colors = ThemeColors::current();
    const int iconSize = QFontMetrics(TextStyles::font(TextStyles::Style::title, font())).height();
    m_icon->setPixmap(TintedIcon::pixmap(m_compare ? u"arrow.triangle.2.circlepath.doc.on.clipboard"_s
                                                   : u"doc.text.viewfinder"_s,
                                         ViewPalette::color(colors.accent), iconSize, devicePixelRatioF()));
    const bool manual = m_state.review().manual;
    const QString heading = L(m_compare ? (manual ? u"rv.manualUpdateTitle"_s : u"rv.updateTitle"_s)
                                        : (manual ? u"rv.manualTitle"_s : u"rv.newTitle"_s));
    // refresh() runs on every edit, so the signal is sent only when the heading really differs.
    if (heading != m_title->text()) {
        m_title->setText(heading);
        Q_EMIT headingChanged(heading);
    }
    const QString subtitle = m_state.subtitle();
    m_subtitle->setText(subtitle);
    m_subtitle->setToolTip(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());

    const std::optional<QString> differs = m_state.numberDiffersText(stored);
    m_numberBanner->set(warningIcon, ViewPalette::color(colors.warning), differs.value_or(QString()));
    m_numberBanner->setVisible(differs.has_value());
    const std::optional<QString> matched = m_state.matchText(stored);
    m_matchBanner->set(matchIcon, ViewPalette::color(colors.accent), matched.value_or(QString()));
    m_matchBanner->setVisible(matched.has_value());
    const std::optional<QString> same = m_state.sameNumberText(stored);
    m_sameNumberBanner->set(warningIcon, ViewPalette::color(colors.warning), same.value_or(QString()));
    m_sameNumberBanner->setVisible(same.has_value());

    // Without a match there are no stored-value labels to fill. An empty value is shown as a dash,
    // so that it reads as empty and not as missing, while the tooltip takes the value itself.
    if (stored) {
        for (CaseField f : CaseFields::all()) {
            const QString value = CaseFields::get(*stored, f);
            if (QLabel *now = m_stored.value(f)) {
                now->setText(value.isEmpty() ? u"\u2014"_s : value);
                now->setToolTip(value);
            }
        }
    }

    // Without a match only the add button shows; with one, the create and update buttons do.
    // Making a new case depends on canAdd() in both layouts, whereas updating is not held back by
    // it.
    m_add->setVisible(!m_compare);
    m_add->setEnabled(m_state.canAdd());
    m_createNew->setVisible(m_compare);
    m_createNew->setEnabled(m_state.canAdd());
    m_update->setVisible(m_compare);
    // Return should press the button that fits the layout, so the default moves with m_compare and
    // is taken from the other one.
    QPushButton *main = m_compare ? m_update : m_add;
    if (!main->isDefault())
        main->setDefault(true);
    (m_compare ? m_add : m_update)->setDefault(false);

    refreshHearing(stored);
}

void ReviewSheet::showHearing()
{
    // The blockers keep values that come from the state from being sent back to it as if the user
    // had entered them.
    const QSignalBlocker quietSwitch(m_hearingSwitch);
    const QSignalBlocker quietWhen(m_when);
    const QSignalBlocker quietTime(m_hasTime);
    m_hearingSwitch->setChecked(m_state.addHearing());
    m_hasTime->setChecked(m_state.hearingHasTime());
    // The format goes first: one with the date alone drops the picker's time, so a value set
    // before it could lose its hours and minutes.
    m_when->setDisplayFormat(pickerFormat(m_when->locale(), m_state.hearingHasTime()));
    m_when->setDateTime(wallClock(m_state.shownHearing()));
    fitWhen();
}

void ReviewSheet::fitWhen()
{
    // The picker measures its width once, for the format it had then: with the time added to the date it
    // would cut the time off. A fresh picker of the same look measures the format it has now.
    QDateTimeEdit probe(m_hearingRow);
    // The probe is a child of the visible row but is only measured, never shown, and it is
    // destroyed when the function returns.
    probe.hide();
    probe.setLocale(m_when->locale());
    probe.setTimeSpec(m_when->timeSpec());
    probe.setCalendarPopup(m_when->calendarPopup());
    probe.setFont(m_when->font());
    probe.setDisplayFormat(m_when->displayFormat());
    // Being called for each change of format, this also lets the picker become narrower again once
    // the time is unticked.
    m_when->setMinimumWidth(probe.sizeHint().width());
}

void ReviewSheet::refreshHearing(const std::optional<CourtCase> &existing)
{
    m_hearingRow->setVisible(m_state.addHearing());
    {
        // The tick follows the state here; without the blocker, showing it would be recorded as
        // the user's own choice.
        const QSignalBlocker quiet(m_markPostponed);
        m_markPostponed->setChecked(m_state.markPostponed());
    }
    m_markPostponed->setVisible(m_state.offersMarkPostponed(existing));
    m_noHearing->setVisible(m_state.showsNoHearingHint());
}

void ReviewSheet::saveNew()
{
    // Needed besides the disabled button, because saveEdits() gets here without a click.
    if (!m_state.canAdd())
        return;
    save(CourtController::Mode::create());
}

void ReviewSheet::saveUpdate()
{
    // A case deleted meanwhile is not made again: the update then writes nothing and the sheet closes.
    const std::optional<CourtCase> stored = existing();
    // A match found now comes first, and the id held by the state stands in when there is none.
    // With neither, nothing is saved and the sheet stays open.
    const std::optional<QUuid> id = stored ? std::optional<QUuid>(stored->id) : m_state.updateId();
    if (!id)
        return;
    save(CourtController::Mode::update(*id));
}

QString ReviewSheet::saveText() const
{
    // An empty result means that saving is not possible at the moment; savesWithoutQuestion()
    // relies on this. In the comparison layout there is always a text, as the update button is
    // never disabled.
    if (m_compare)
        return m_update->text();
    return m_state.canAdd() ? m_add->text() : QString();
}

void ReviewSheet::saveEdits()
{
    // Does what the main button of the current layout would do, including its refusal when the
    // entry cannot be added yet.
    if (m_compare)
        saveUpdate();
    else
        saveNew();
}

bool ReviewSheet::savesWithoutQuestion() const
{
    // Both must hold: there is a save to make at all, and the state finds nothing in it to ask
    // about.
    return !saveText().isEmpty() && m_state.savesWithoutQuestion(existing());
}

std::optional<QString> ReviewSheet::keepDraft(QString *reason)
{
    // Drafts are found by way of the store's file path, so without a store there is no place for
    // one. The caller may pass null for the reason if it does not want it.
    if (!m_store) {
        if (reason)
            *reason = u"no case store"_s;
        return std::nullopt;
    }
    const std::optional<QString> where =
        ReviewDrafts::keep(m_store->filePath(), m_state.review(), m_state.ticks(), reason);
    // The controller is told only of a draft that was really kept. Neither outcome closes the
    // sheet or sets m_done, so it can still be saved or cancelled.
    if (where && m_court)
        m_court->keptAsDraft(m_state.review().id);
    return where;
}

void ReviewSheet::save(const CourtController::Mode &mode)
{
    if (m_done)
        return;
    // Set before anything is applied, so a second click, or a call that comes back here during
    // apply(), cannot save the review twice.
    m_done = true;
    QPointer<CourtController> court = m_court;
    // The draft is forgotten only after the review has been handed over. Without a controller
    // nothing is applied and a kept draft remains, yet the sheet closes either way.
    if (court) {
        m_state.apply(*court, mode);
        forgetDraft();
    }
    SheetClose::close(this, court);
}

void ReviewSheet::forgetDraft()
{
    // At once, not when the sheet has gone: a quit right after must not offer the review again.
    if (m_state.review().kept && m_store)
        ReviewDrafts::remove(m_store->filePath(), m_state.review().id);
}

void ReviewSheet::cancel()
{
    // Shares its flag with save(), so cancelling a sheet that is already closing does not touch
    // the draft or close it again.
    if (m_done)
        return;
    m_done = true;
    // Cancelling gives the review up for good, its kept draft included; keepDraft() is the way to
    // leave the sheet and still have it later.
    forgetDraft();
    SheetClose::close(this, m_court);
}
