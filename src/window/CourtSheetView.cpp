#include "CourtSheetView.h"

#include "CaseDetailSheet.h"
#include "L10n.h"
#include "LinkSheet.h"
#include "ProfileActions.h"
#include "ReviewSheet.h"
#include "ServerSheet.h"
#include "TextSheet.h"
#include "TextStyles.h"
#include "WebActSheet.h"
#include "Workspace.h"

#include <QDialogButtonBox>
#include <QLabel>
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
    m_content = build();
    column->addWidget(m_content);
}

QString CourtSheetView::title(const CourtSheet &kind)
{
    switch (kind.kind()) {
    case CourtSheet::Kind::link:
        return L(u"link.title"_s);
    case CourtSheet::Kind::text:
        return L(u"text.title"_s);
    case CourtSheet::Kind::review:
        return L(kind.caseId() ? u"rv.updateTitle"_s : u"rv.newTitle"_s);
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
        return new ReviewSheet(*m_kind.actReview(), m_context.court,
                               m_context.workspace ? &m_context.workspace->store() : nullptr, this);
    case CourtSheet::Kind::detail:
        return new CaseDetailSheet(*m_kind.caseId(),
                                   m_context.workspace ? &m_context.workspace->store() : nullptr,
                                   m_context.court, this);
    case CourtSheet::Kind::web:
        return new WebActSheet(m_kind.url(), m_kind.caseId(), m_context.court, this);
    case CourtSheet::Kind::server:
    case CourtSheet::Kind::addAccount:
        return new ServerSheet(m_context.court ? m_context.court->windowSheet() : nullptr,
                               m_context.workspace, m_context.manager, &ProfileActions::shared(),
                               m_context.switchProfile, m_kind.kind() == CourtSheet::Kind::addAccount, this);
    }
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
    close->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    placeholder->setMinimumSize(560, 200);
    return placeholder;
}
