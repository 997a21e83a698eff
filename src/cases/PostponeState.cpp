/*
 * Carries out the popover's actions for one case: each action copies what it needs out of the
 * state into a lambda, and closeThen runs the close callback before handing that lambda the
 * controller. As the copies exist before closing begins, the state may be gone by the time the act
 * runs. When the controller is null or dies during closing, the act is skipped.
 */
#include "PostponeState.h"

#include "CourtController.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Closing may take the popover (and with it this state) away: only copies are used after it.
template <typename Act> void closeThen(CourtController *court, const PostponeState::Close &close, Act act)
{
    const QPointer<CourtController> guard(court);
    if (close)
        close();
    if (guard)
        act(*guard);
}

} // namespace

void PostponeState::prefill(const std::optional<QString> &clipboardText)
{
    if (clipboardText && clipboardText->startsWith(u"http"_s))
        m_link = *clipboardText;
}

void PostponeState::load(CourtController *court, const Close &close) const
{
    closeThen(court, close, [link = m_link, id = m_caseId](CourtController &c) { c.ingest(link, id); });
}

bool PostponeState::drop(CourtController *court, const QList<QUrl> &urls, const Close &close) const
{
    // Stays false when the controller is gone, as the act that sets it never runs.
    bool taken = false;
    closeThen(court, close,
              [&taken, urls, id = m_caseId](CourtController &c) { taken = c.handleDrop(urls, id); });
    return taken;
}

void PostponeState::chooseFile(CourtController *court, const Close &close) const
{
    closeThen(court, close, [id = m_caseId](CourtController &c) { c.pickFiles(id); });
}

void PostponeState::pasteText(CourtController *court, const Close &close) const
{
    closeThen(court, close, [id = m_caseId](CourtController &c) { c.setSheet(CourtSheet::text(id)); });
}

void PostponeState::manualHearing(CourtController *court, const Close &close) const
{
    closeThen(court, close, [id = m_caseId](CourtController &c) { c.manual(id); });
}
