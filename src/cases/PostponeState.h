#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

class CourtController;

// What the postponement popover of one case keeps and does, free of widgets: the link being typed, the
// clipboard prefill, and its actions. Every action first closes the popover and then, in the same step, hands
// the case to the window's intake controller as the target.
class PostponeState
{
public:
    using Close = std::function<void()>;

    explicit PostponeState(const QUuid &caseId) : m_caseId(caseId) {}

    QUuid caseId() const { return m_caseId; }
    QString link() const { return m_link; }
    void setLink(const QString &link) { m_link = link; }

    // On every show: a clipboard text that begins with "http" (exactly, untrimmed) becomes the link; anything
    // else, or no text at all, leaves it as it is.
    void prefill(const std::optional<QString> &clipboardText);
    // The load button: any character, a blank too.
    bool canLoad() const { return !m_link.isEmpty(); }

    // The link exactly as typed (the controller cleans it and reports what is not a link).
    void load(CourtController *court, const Close &close) const;
    // Dropped files and links; true when there were any.
    bool drop(CourtController *court, const QList<QUrl> &urls, const Close &close) const;
    void chooseFile(CourtController *court, const Close &close) const;
    void pasteText(CourtController *court, const Close &close) const;
    // A review for manual entry, with the default next hearing proposed as a postponement.
    void manualHearing(CourtController *court, const Close &close) const;

private:
    QUuid m_caseId;
    QString m_link;
};
