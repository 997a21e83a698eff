/*
 * Shows the calendar-link or feedback sheet and keeps its widgets in step with an ExtraSheetModel.
 * The constructor builds one of the two forms, then the note label that both share. From there
 * edits and clicks go into the model, and its changed() signal leads back to refresh(), which
 * reads the state anew instead of tracking what changed. Widgets that the chosen form does not
 * create stay null, so refresh() tests those pointers, while the note label must exist before its
 * first call.
 */
#include "ExtraSheetView.h"

#include "L10n.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"
#include "Workspace.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The icon is drawn at the height of the title's font and at the parent's pixel ratio, so the two
// line up and stay sharp on high-density screens. Both are read from `parent`, which therefore
// must not be null.
QWidget *titleRow(const QString &symbol, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QFont font = TextStyles::font(TextStyles::Style::title3, parent->font());
    font.setBold(true);
    auto *icon = new QLabel(row);
    icon->setPixmap(TintedIcon::pixmap(symbol, ViewPalette::color(ThemeColors::current().primaryInk),
                                       QFontMetrics(font).height(), parent->devicePixelRatioF()));
    layout->addWidget(icon);
    auto *label = new QLabel(text, row);
    label->setObjectName(u"extraTitle"_s);
    label->setFont(font);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

// The model is created in the initialiser list because buildCalendar() and buildFeedback() already
// ask it for online() and email(). It is a child of the dialog and goes with it.
ExtraSheetView::ExtraSheetView(ExtraSheet kind, const Workspace &workspace, QWidget *parent,
                               ExtraSheetModel::Servers servers)
    : QDialog(parent), m_model(new ExtraSheetModel(kind, workspace, std::move(servers), this))
{
    setObjectName(u"extraSheet"_s);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(L(kind == ExtraSheet::calendar ? u"cal.title"_s : u"fb.title"_s));
    setFixedWidth(520);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(12);
    if (kind == ExtraSheet::calendar)
        buildCalendar(column);
    else
        buildFeedback(column);
    // Starts empty; refresh() gives it its text and decides whether it shows.
    m_note = hintLabel(QString());
    m_note->setObjectName(u"extraNote"_s);
    column->addWidget(m_note);
    connect(m_model, &ExtraSheetModel::changed, this, &ExtraSheetView::refresh);
    connect(m_model, &ExtraSheetModel::closeWanted, this, &QDialog::accept);
    // Anything the model signalled before the connections above went unheard, so the widgets take
    // their first state from this direct call.
    refresh();
}

// Returns at once, since open() does not wait for the user. The sheet deletes itself when it
// closes, so a caller must not hold on to the returned pointer without a guard such as QPointer.
ExtraSheetView *ExtraSheetView::present(ExtraSheet kind, QWidget *window, const Workspace &workspace)
{
    // Deletion on close is deferred to the event loop, so the pointers in this list stay valid
    // while the loop runs. Only direct children are looked at, which is where sheets made here
    // sit.
    for (ExtraSheetView *shown : window->findChildren<ExtraSheetView *>(Qt::FindDirectChildrenOnly))
        shown->close();
    auto *sheet = new ExtraSheetView(kind, workspace, window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

QLabel *ExtraSheetView::hintLabel(const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setWordWrap(true);
    // Notes and hints are shown literally: without this, QLabel would guess the format and could
    // render text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyles::font(TextStyles::Style::callout, font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ViewPalette::color(ThemeColors::current().secondaryInk));
    label->setPalette(palette);
    return label;
}

// online() picks the form: with it come the link field, the copy button and the make button;
// without it an explanation takes their place and m_link, m_copy and m_make stay null.
void ExtraSheetView::buildCalendar(QVBoxLayout *column)
{
    column->addWidget(titleRow(u"calendar"_s, L(u"cal.title"_s), this));
    column->addWidget(hintLabel(L(u"cal.hint"_s)));
    if (m_model->online()) {
        m_link = new QLineEdit(this);
        m_link->setObjectName(u"calendarLink"_s);
        m_link->setReadOnly(true);
        column->addWidget(m_link);
    } else {
        auto *offline = new QLabel(L(u"cal.online"_s), this);
        offline->setObjectName(u"calendarOnline"_s);
        QFont font = TextStyles::font(TextStyles::Style::callout, this->font());
        font.setWeight(QFont::DemiBold);
        offline->setFont(font);
        column->addWidget(offline);
    }
    auto *row = new QHBoxLayout;
    if (m_model->online()) {
        m_copy = new QPushButton(L(u"cal.copy"_s), this);
        m_copy->setObjectName(u"calendarCopy"_s);
        // Enter copies the link. The other buttons give up autoDefault, which QDialog turns on for
        // its buttons, as otherwise one with the focus would take over Enter.
        m_copy->setDefault(true);
        connect(m_copy, &QPushButton::clicked, this, [this] {
            QClipboard *clipboard = QApplication::clipboard();
            clipboard->clear();
            clipboard->setText(m_model->link());
            // Comes last, so the model hears of the copy once the text is on the clipboard.
            m_model->linkCopied();
        });
        row->addWidget(m_copy);
        m_make = new QPushButton(this);
        m_make->setObjectName(u"calendarMake"_s);
        m_make->setAutoDefault(false);
        // Dropping the returned QCoro task does not cancel it: the coroutine starts at once and
        // goes on after this handler returns.
        connect(m_make, &QPushButton::clicked, this, [this] { m_model->makeLink(); });
        row->addWidget(m_make);
    }
    row->addStretch(1);
    auto *close = new QPushButton(L(u"close"_s), this);
    close->setObjectName(u"extraClose"_s);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    column->addLayout(row);
}

void ExtraSheetView::buildFeedback(QVBoxLayout *column)
{
    column->addWidget(titleRow(u"lightbulb"_s, L(u"fb.title"_s), this));
    column->addWidget(hintLabel(L(u"fb.hint"_s)));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(u"feedbackText"_s);
    m_text->setFixedHeight(130);
    m_text->setFont(TextStyles::font(TextStyles::Style::body, font()));
    // name() gives the colour as #rrggbb, without its alpha.
    m_text->setStyleSheet(u"QPlainTextEdit { border: 1px solid %1; border-radius: 8px; }"_s.arg(
        ViewPalette::color(ThemeColors::current().line).name()));
    // textChanged carries no text, so the handler fetches it. Each edit reaches the model this
    // way, and the model is what send() reads.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { m_model->setText(m_text->toPlainText()); });
    column->addWidget(m_text);
    m_email = new QLineEdit(m_model->email(), this);
    m_email->setObjectName(u"feedbackEmail"_s);
    m_email->setPlaceholderText(L(u"fb.email"_s));
    // textEdited fires for the user's typing only, not for setText(), so the address preset above
    // is not sent back to the model.
    connect(m_email, &QLineEdit::textEdited, m_model, &ExtraSheetModel::setEmail);
    column->addWidget(m_email);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(L(u"cancel"_s), this);
    cancel->setObjectName(u"extraClose"_s);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    m_send = new QPushButton(L(u"fb.send"_s), this);
    m_send->setObjectName(u"feedbackSend"_s);
    // Enter in the e-mail field sends, but in the text box it starts a new line. While canSend()
    // is false the button is disabled and Enter does nothing.
    m_send->setDefault(true);
    connect(m_send, &QPushButton::clicked, this, [this] { m_model->send(); });
    row->addWidget(m_send);
    column->addLayout(row);
}

// Safe to call at any time after construction and any number of times, as it only copies model
// state into the widgets.
void ExtraSheetView::refresh()
{
    if (m_link) {
        m_link->setText(m_model->link());
        // An empty link hides the field, so the row takes no room until there is one to show.
        m_link->setVisible(!m_model->link().isEmpty());
    }
    if (m_copy)
        m_copy->setVisible(m_model->canCopy());
    if (m_make) {
        // The same button creates the first link and replaces an existing one; only its label
        // tells which.
        m_make->setText(L(m_model->link().isEmpty() ? u"cal.create"_s : u"cal.reset"_s));
        m_make->setEnabled(m_model->canMakeLink());
    }
    if (m_send)
        m_send->setEnabled(m_model->canSend());
    const std::optional<QString> note = m_model->note();
    m_note->setText(note.value_or(QString()));
    // Without a note the label is hidden as well as emptied, or its empty line would still take up
    // space in the column.
    m_note->setVisible(note.has_value());
}
