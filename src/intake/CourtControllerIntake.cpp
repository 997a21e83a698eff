// Taking acts in: drops, files, links, pages and downloads of the in-app browser, pasted text, manual entry.
#include "CourtController.h"

#include "ActReader.h"
#include "AppPaths.h"
#include "CaseParser.h"
#include "Clock.h"
#include "Deadline.h"
#include "L10n.h"
#include "PauseTimer.h"
#include "PlainFileName.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThreadPool>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace {

CaseAttachment newAttachment(const QString &name)
{
    CaseAttachment a;
    a.id = QUuid::createUuid();
    a.name = name;
    a.added = Clock::now();
    return a;
}

// The first act of a session would wait for the engines' plug-in, the parser's patterns and its dictionary:
// they load on a worker while the user is still choosing the act.
void warmUpOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QThreadPool::globalInstance()->start([] {
            ActReader::warmUp();
            CaseParser::warmUp();
        });
    });
}

QString hostOrLink(const QUrl &link)
{
    const QString host = link.host();
    return host.isEmpty() ? u"link"_s : host;
}

} // namespace

CourtController::Outcome CourtController::readAndParse(const QString &path)
{
    Outcome outcome{ActReader::text(path), ParsedAct()};
    if (outcome.result.ok())
        outcome.parsed = CaseParser::parse(outcome.result.text);
    return outcome;
}

bool CourtController::handleDrop(const QList<QUrl> &items, std::optional<QUuid> target)
{
    QList<QUrl> files;
    for (const QUrl &item : items) {
        if (item.isLocalFile())
            files.append(item);
    }
    if (!files.isEmpty())
        ingest(files, target);
    for (const QUrl &item : items) {
        if (!item.isLocalFile())
            ingest(item.toString(QUrl::FullyEncoded), target);
    }
    return !items.isEmpty();
}

void CourtController::ingest(const QList<QUrl> &files, std::optional<QUuid> target)
{
    for (const QUrl &location : files) {
        const QString source = location.toLocalFile();
        std::optional<CaseAttachment> attachment = copyIn(source);
        const QString path =
            attachment && attachment->file ? AppPaths::acts() + u'/' + *attachment->file : source;
        if (!attachment)
            attachment = newAttachment(QFileInfo(source).fileName());
        // A pipe, socket or device would never end (or never start) when read.
        const QFileInfo kind(path);
        if (kind.exists() && !kind.isFile() && !kind.isDir()) {
            handle(ActResult::failure(ActReaderError::unreadable()), std::move(attachment), target);
            continue;
        }
        readInBackground([path] { return readAndParse(path); }, std::move(attachment), target);
    }
}

std::optional<CaseAttachment> CourtController::copyIn(const QString &source)
{
    const QFileInfo info(source);
    const QString name = info.fileName();
    if (!info.isFile())
        return std::nullopt;
    // The last eight digits of the time in milliseconds keep stored names short and apart.
    const QString stored = QString::number(Clock::now().toMSecsSinceEpoch() % 100000000) + u'_' + name;
    const qsizetype dot = stored.lastIndexOf(u'.');
    const bool hasExtension = dot > stored.indexOf(u'_') + 1;
    const QString base = hasExtension ? stored.left(dot) : stored;
    const QString extension = hasExtension ? stored.mid(dot) : QString();
    const QDir folder(AppPaths::acts());
    // Two acts of the same name dropped together must not share one stored copy: the second takes a free
    // name.
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = n == 1 ? stored : base + u'-' + QString::number(n) + extension;
        if (!PlainFileName::isPlain(candidate))
            return std::nullopt;
        const QString destination = folder.filePath(candidate);
        const QFileInfo existing(destination);
        if (existing.exists() || existing.isSymLink())
            continue;
        if (!QFile::copy(source, destination)) {
            if (QFileInfo::exists(destination))
                continue;
            return std::nullopt;
        }
        CaseAttachment a = newAttachment(name);
        a.file = candidate;
        return a;
    }
    return std::nullopt;
}

void CourtController::ingest(const QString &text, std::optional<QUuid> target)
{
    const std::optional<QUrl> link = normalizeLink(text);
    if (!link) {
        toast(L(u"link.bad"_s));
        return;
    }
    const QString host = link->host().toLower();
    for (const QString &suffix : courtSites()) {
        if (!suffix.isEmpty() && host.endsWith(suffix.toLower())) {
            openBrowser(*link, target);
            return;
        }
    }
    fetchLink(*link, target);
}

QCoro::Task<> CourtController::fetchLink(QUrl link, std::optional<QUuid> target)
{
    QPointer<CourtController> self(this);
    setBusy(m_busy + 1);
    // Past its time limit the link is reviewed as unreadable and its download given up; what the reading
    // still brings afterwards goes nowhere.
    auto timedOut = std::make_shared<bool>(false);
    QPointer<Deadline> limit = new Deadline(readingTimeLimitMs, this);
    connect(limit, &Deadline::timeout, this, [this, limit, timedOut, link, target] {
        *timedOut = true;
        limit->deleteLater();
        CaseAttachment a = newAttachment(hostOrLink(link));
        a.link = link.toString(QUrl::FullyEncoded);
        setBusy(m_busy - 1);
        enqueue(review(Outcome{ActResult::failure(ActReaderError::unreadable()), ParsedAct()}, std::move(a),
                       target));
    });
    FetchOptions options;
    options.stop = limit;
    limit->start();
    const ActResult result = co_await ActReader::fetch(link, AppPaths::acts(), options);
    if (!self)
        co_return;
    if (*timedOut) {
        if (!result.file.isEmpty())
            QFile::remove(result.file); // saved for a review that was never made
        co_return;
    }
    delete limit;
    if (!result.ok()) {
        // Whatever went wrong, the user can still load the page and the act by hand.
        setBusy(m_busy - 1);
        openBrowser(link, target);
        co_return;
    }
    const QString saved = result.file.isEmpty() ? QString() : QFileInfo(result.file).fileName();
    CaseAttachment a = newAttachment(saved.isEmpty() ? hostOrLink(link) : saved);
    if (!saved.isEmpty())
        a.file = saved;
    a.link = link.toString(QUrl::FullyEncoded);
    // Handed on before the download counts as done, so the progress does not blink off while the text is
    // parsed.
    handle(result, a, target);
    setBusy(m_busy - 1);
}

void CourtController::openBrowser(const QUrl &link, std::optional<QUuid> target)
{
    PauseTimer::once(m_sheet ? browserOverSheetDelayMs : browserDelayMs, this,
                     [this, link, target] { setSheet(CourtSheet::web(link, target)); });
}

namespace {

// Sentence punctuation after a link is not part of it, nor are brackets around it; a closing bracket is, when
// the link opened one.
QString withoutTrailingPunctuation(QString s)
{
    static const QString trailing = u".,;:!?\u2026"_s;
    static const QString openers = u"([{"_s, closers = u")]}"_s;
    while (!s.isEmpty()) {
        const QChar last = s.back();
        if (trailing.contains(last)) {
            s.chop(1);
            continue;
        }
        const qsizetype opener = openers.indexOf(s.front());
        if (opener >= 0 && s.size() > 1 && last == closers.at(opener)) {
            s = s.mid(1, s.size() - 2);
            continue;
        }
        const qsizetype closer = closers.indexOf(last);
        if (closer >= 0 && s.count(openers.at(closer)) < s.count(last)) {
            s.chop(1);
            continue;
        }
        if (opener >= 0 && s.count(s.front()) > s.count(closers.at(opener))) {
            s.remove(0, 1);
            continue;
        }
        break;
    }
    return s;
}

// A host a person would type: a name ending in letters ("court.example", "суд.рф"), or four numbers of an
// address. A date ("12.05.2024") or a number ("1.5") is neither.
bool isPlausibleHost(QStringView host)
{
    if (host.startsWith(u'['))
        return host.endsWith(u']');
    const QList<QStringView> labels = host.split(u'.');
    if (labels.size() < 2 || labels.contains(QStringView()))
        return false;
    const QStringView top = labels.last();
    bool letters = top.size() >= 2;
    for (const QChar c : top)
        letters = letters && (c.isLetter() || c == u'-');
    if (letters || top.startsWith(u"xn--", Qt::CaseInsensitive))
        return true;
    if (labels.size() != 4)
        return false;
    for (const QStringView label : labels) {
        bool ok = false;
        const int value = label.toInt(&ok);
        if (!ok || label.size() > 3 || value > 255)
            return false;
    }
    return true;
}

// The host as written, between the scheme (if any) and the path; user and port left out.
QStringView writtenHost(QStringView s)
{
    if (const qsizetype scheme = s.indexOf(u"://"); scheme >= 0)
        s = s.sliced(scheme + 3);
    qsizetype end = 0;
    while (end < s.size() && s[end] != u'/' && s[end] != u'?' && s[end] != u'#')
        ++end;
    s = s.first(end);
    if (const qsizetype at = s.lastIndexOf(u'@'); at >= 0)
        s = s.sliced(at + 1);
    if (!s.startsWith(u'[')) {
        if (const qsizetype colon = s.indexOf(u':'); colon >= 0)
            s = s.first(colon);
    }
    return s;
}

} // namespace

std::optional<QUrl> CourtController::normalizeLink(const QString &text)
{
    static const QString wrappers = u"<>\"'\u00AB\u00BB\u201C\u201D"_s;
    QString s = text.trimmed();
    qsizetype from = 0, to = s.size();
    while (from < to && wrappers.contains(s.at(from)))
        ++from;
    while (to > from && wrappers.contains(s.at(to - 1)))
        --to;
    s = s.mid(from, to - from);

    static const QRegularExpression inside(u"https?://\\S+"_s,
                                           QRegularExpression::UseUnicodePropertiesOption |
                                               QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = inside.match(s); m.hasMatch())
        s = m.captured(0);
    s = withoutTrailingPunctuation(s);

    // Only web links are fetched: any other scheme ("ftp://", "mailto:", "file:") is refused, not taken
    // for a host name.
    static const QRegularExpression scheme(u"^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d)"_s);
    if (const QRegularExpressionMatch m = scheme.match(s); m.hasMatch()) {
        const QString name = m.captured(1).toLower();
        if (name != u"http"_s && name != u"https"_s)
            return std::nullopt;
    }

    QString candidate = s;
    if (!s.toLower().startsWith(u"http"_s) && s.contains(u'.'))
        candidate = u"https://"_s + s;
    if (!isPlausibleHost(writtenHost(candidate)))
        return std::nullopt;

    const QUrl direct(candidate, QUrl::StrictMode);
    if (direct.isValid() && !direct.host().isEmpty())
        return direct;
    // What a browser's address bar would send: everything outside the characters of a fragment escaped.
    const QByteArray encoded = QUrl::toPercentEncoding(candidate, "!$&'()*+,-./:;=?@_~");
    const QUrl escaped(QString::fromLatin1(encoded), QUrl::StrictMode);
    if (escaped.isValid() && !escaped.host().isEmpty())
        return escaped;
    return std::nullopt;
}

QStringList CourtController::courtSites()
{
    Settings &settings = Settings::app();
    if (settings.contains(courtSitesKey))
        return settings.stringList(courtSitesKey);
    return {u"arbitr.ru"_s};
}

void CourtController::pickFiles(std::optional<QUuid> target)
{
    if (!m_dialogs)
        return;
    QPointer<CourtController> self(this);
    warmUpOnce();
    QStringList chosen = m_dialogs->chooseFiles(L(u"act.pick"_s), ActReader::filePatterns(), !target);
    if (!self || chosen.isEmpty())
        return;
    if (target)
        chosen = chosen.mid(0, 1);
    QList<QUrl> files;
    for (const QString &path : chosen)
        files.append(QUrl::fromLocalFile(path));
    ingest(files, target);
}

void CourtController::ingestDownloaded(const QString &path, const QUrl &link, std::optional<QUuid> target)
{
    const QFileInfo info(path);
    CaseAttachment a = newAttachment(info.fileName());
    // Only a file directly in the act folder can be named as its stored copy.
    if (PlainFileName::isPlain(info.fileName()) &&
        QFileInfo(info.absolutePath()).canonicalFilePath() == QFileInfo(AppPaths::acts()).canonicalFilePath())
        a.file = info.fileName();
    a.link = link.toString(QUrl::FullyEncoded);
    readInBackground([path] { return readAndParse(path); }, std::move(a), target);
}

void CourtController::ingestPage(const QString &text, const QUrl &link, std::optional<QUuid> target)
{
    CaseAttachment a = newAttachment(hostOrLink(link));
    a.link = link.toString(QUrl::FullyEncoded);
    handle(ActResult::ofText(text), std::move(a), target);
}

void CourtController::handle(const ActResult &result, std::optional<CaseAttachment> attachment,
                             std::optional<QUuid> target)
{
    if (!result.ok()) {
        enqueue(review(Outcome{result, ParsedAct()}, std::move(attachment), target));
        return;
    }
    // Long texts take the parser a while: never on the main thread.
    readInBackground(
        [text = result.text] {
            return Outcome{ActResult::ofText(text), CaseParser::parse(text)};
        },
        std::move(attachment), target);
}

void CourtController::manual(std::optional<QUuid> target)
{
    ActReview r = ActReview::make(std::nullopt, target);
    r.manual = true;
    if (target) {
        r.parsed.hearing = defaultHearing();
        r.parsed.hearingHasTime = true;
        r.parsed.isPostponement = true;
    }
    enqueue(std::move(r));
}

QDateTime CourtController::defaultHearing()
{
    const QDate day = Clock::today().addDays(7);
    const QTimeZone zone = Clock::timeZone();
    const QTime ten(10, 0);
    // The first moment of that day whose wall-clock time is 10:00 or later: 10:00 itself, its first
    // occurrence when the clocks go back over it, or the end of the gap when they skip it.
    QDateTime at = day.startOfDay(zone);
    const QDateTime end = day.addDays(1).startOfDay(zone);
    for (; at < end; at = at.addSecs(60)) {
        const QDateTime local = at.toTimeZone(zone);
        if (local.date() == day && local.time() >= ten)
            return local;
    }
    return QDateTime(day, ten, zone);
}
