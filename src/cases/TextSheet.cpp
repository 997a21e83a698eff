/*
 * Lets the user type or paste the text of an act and passes it on once. Each change of the
 * editor's text decides whether the parse button is enabled, and that button and Cancel both end
 * the sheet through SheetClose. Whichever comes first sets m_done, and from then on both do
 * nothing. The controller is held weakly, so the sheet still closes when the controller is gone.
 */
#include "TextSheet.h"

#include "ActResult.h"
#include "Boxed.h"
#include "CourtController.h"
#include "L10n.h"
#include "SheetClose.h"
#include "SheetHeading.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TextSheet::TextSheet(std::optional<QUuid> target, CourtController *court, QWidget *parent)
    : QWidget(parent), m_target(target), m_court(court), m_editor(new QPlainTextEdit(this)),
      m_paste(new QPushButton(L(u"text.paste"_s), this)), m_cancel(new QPushButton(L(u"cancel"_s), this)),
      m_parse(new QPushButton(L(u"text.parse"_s), this))
{
    setObjectName(u"textSheet"_s);
    const ThemeColors &colors = ThemeColors::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(12);

    SheetHeading::add(column, this, u"doc.on.clipboard"_s, L(u"text.title"_s), L(u"text.hint"_s));

    m_editor->setObjectName(u"actText"_s);
    m_editor->setFont(TextStyles::font(TextStyles::Style::callout, font()));
    m_editor->setFrameShape(QFrame::NoFrame);
    // Return writes a new line, as in any editor; Tab leaves for the buttons.
    m_editor->setTabChangesFocus(true);
    auto *box = new Boxed(m_editor, 8, palette().color(QPalette::Base), ViewPalette::color(colors.line),
                          QMargins(4, 4, 4, 4), this);
    box->setMinimumHeight(300);
    column->addWidget(box, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_paste);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_parse);
    column->addLayout(buttons);
    m_paste->setObjectName(u"textPaste"_s);
    m_cancel->setObjectName(u"textCancel"_s);
    m_parse->setObjectName(u"textParse"_s);
    m_parse->setAutoDefault(false);
    m_parse->setDefault(true);
    // The editor starts empty and has sent no textChanged yet, so the starting state is set by
    // hand.
    m_parse->setEnabled(false);

    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { m_parse->setEnabled(!m_editor->toPlainText().trimmed().isEmpty()); });
    connect(m_paste, &QPushButton::clicked, this, &TextSheet::paste);
    connect(m_parse, &QPushButton::clicked, this, &TextSheet::recognise);
    connect(m_cancel, &QPushButton::clicked, this, &TextSheet::cancel);

    setFixedSize(640, 480);
    m_editor->setFocus();
}

void TextSheet::paste()
{
    // Only a string replaces the text; an image on the clipboard leaves it as it is.
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText())
        return;
    // This fires textChanged, which brings the parse button up to date.
    m_editor->setPlainText(mime->text());
}

void TextSheet::recognise()
{
    const QString text = m_editor->toPlainText();
    if (m_done || text.trimmed().isEmpty())
        return;
    // Set before closing, so that a cancel() arriving while the sheet goes away does nothing.
    m_done = true;
    // Closing may delete this sheet, so what is needed afterwards is copied into locals first and
    // no member is touched after close().
    const std::optional<QUuid> target = m_target;
    QPointer<CourtController> court = m_court;
    // Closing comes first because it clears the controller's sheet; done after handle(), it would
    // also clear a sheet set there.
    SheetClose::close(this, court);
    if (court)
        court->handle(ActResult::ofText(text), std::nullopt, target);
}

void TextSheet::cancel()
{
    if (m_done)
        return;
    m_done = true;
    SheetClose::close(this, m_court);
}
