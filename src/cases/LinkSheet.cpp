/*
 * Asks for a link and passes it on once. The constructor builds the form and may prefill it from
 * the clipboard; Return and the Load button both lead to go(), the Cancel button to cancel().
 * Those two share m_done, so whichever runs first ends the sheet and later calls do nothing. The
 * controller is held through a QPointer and tested again after closing, since it may have been
 * destroyed by then.
 */
#include "LinkSheet.h"

#include "CourtController.h"
#include "L10n.h"
#include "SheetClose.h"
#include "SheetHeading.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

LinkSheet::LinkSheet(std::optional<QUuid> target, CourtController *court, QWidget *parent)
    : QWidget(parent), m_target(target), m_court(court), m_field(new QLineEdit(this)),
      m_load(new QPushButton(L(u"link.load"_s), this)), m_cancel(new QPushButton(L(u"cancel"_s), this))
{
    setObjectName(u"linkSheet"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(12);

    SheetHeading::add(column, this, u"link"_s, L(u"link.title"_s), L(u"link.hint"_s));

    m_field->setObjectName(u"linkField"_s);
    m_field->setPlaceholderText(u"https://\u2026"_s);
    m_field->setClearButtonEnabled(true);
    column->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_load);
    column->addLayout(buttons);
    // Return belongs to the field alone: a default button would load a second time on the same key.
    for (QPushButton *b : {m_cancel, m_load}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    m_load->setObjectName(u"linkLoad"_s);
    m_cancel->setObjectName(u"linkCancel"_s);

    // Each new sheet takes a web link the user has just copied.
    const QString clip = QGuiApplication::clipboard()->text();
    // The prefix also covers https; the comparison is case-sensitive, and other clipboard text
    // leaves the field empty.
    if (clip.startsWith(u"http"_s))
        m_field->setText(clip);
    // textChanged is connected below, after the prefill, so the button's first state has to be set
    // by hand.
    m_load->setEnabled(!m_field->text().isEmpty());

    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_load->setEnabled(!text.isEmpty()); });
    connect(m_field, &QLineEdit::returnPressed, this, &LinkSheet::go);
    connect(m_load, &QPushButton::clicked, this, &LinkSheet::go);
    connect(m_cancel, &QPushButton::clicked, this, &LinkSheet::cancel);

    setFixedWidth(560);
    m_field->setFocus();
}

void LinkSheet::go()
{
    if (m_done)
        return;
    // Set before closing, so that a second Return or click arriving meanwhile finds the sheet
    // done.
    m_done = true;
    // The sheet closes first; the controller may show the next sheet (the in-app browser) at once.
    const QString link = m_field->text();
    // The link, target and controller are copied to locals because nothing after close() may rely
    // on the sheet's members.
    const std::optional<QUuid> target = m_target;
    QPointer<CourtController> court = m_court;
    SheetClose::close(this, court);
    if (court)
        court->ingest(link, target);
}

void LinkSheet::cancel()
{
    if (m_done)
        return;
    m_done = true;
    SheetClose::close(this, m_court);
}
