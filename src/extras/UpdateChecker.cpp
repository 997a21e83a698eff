/*
 * Finds out whether a newer build exists and holds the offer that banners show. check() limits how
 * often a request starts, run() prepares the client, and the coroutine ask() waits for the answer
 * and compares builds. A version worth offering is stored and announced with availableChanged();
 * skip() remembers its build in the settings and withdraws it.
 */
#include "UpdateChecker.h"

#include "Clock.h"
#include "CloudClient.h"
#include "CloudConfig.h"
#include "ProductSite.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QPointer>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

const QString UpdateChecker::skipKey = u"skipBuild"_s;

namespace {

// Parameters are taken by value because they must survive the suspension below; the shared pointer
// keeps the client alive until the answer is in.
QCoro::Task<> ask(QPointer<UpdateChecker> checker, std::shared_ptr<CloudClient> client, qint64 ownBuild,
                  std::function<void(qint64, QString)> offer)
{
    const auto answer = co_await client->latestBuild(CloudClient::platform());
    // The checker may have been destroyed during the wait.
    if (!checker)
        co_return;
    // Two layers are tested: whether the request succeeded, and whether the server named a build
    // at all.
    if (answer && answer.value()) {
        const CloudClient::LatestBuild &latest = *answer.value();
        const qint64 skipped = qint64(Settings::app().number(UpdateChecker::skipKey).value_or(0));
        // Only the exact skipped build is held back: with own build 10 and 12 skipped, 12 is
        // silent but 13 is offered.
        if (ownBuild < latest.build && skipped != latest.build)
            offer(latest.build, latest.version);
    }
    Q_EMIT checker->finished();
}

} // namespace

UpdateChecker &UpdateChecker::shared()
{
    // Owned by the application object, so the first call must come after that object is created.
    static UpdateChecker *checker = new UpdateChecker(standardConfig(), QCoreApplication::instance());
    return *checker;
}

UpdateChecker::Config UpdateChecker::standardConfig()
{
    return Config{CloudConfig::defaultURL(), QStringLiteral(PELLANOR_BUILD_NUMBER),
                  QCoreApplication::arguments()};
}

UpdateChecker::UpdateChecker(Config config, QObject *parent) : QObject(parent), m_config(std::move(config)) {}

void UpdateChecker::check()
{
    const QDateTime now = Clock::now();
    // Exactly 86400 seconds still counts as too soon; the next request needs 86401.
    if (m_last && m_last->secsTo(now) <= interval)
        return;
    if (m_config.arguments.contains(u"--demo"_s))
        return;
    // Set before the request starts, so a failed one also waits out the interval.
    m_last = now;
    run();
}

void UpdateChecker::run()
{
    CloudConfig cfg;
    cfg.url = m_config.server;
    cfg.fingerprint = Settings::app().string(CloudConfig::pinKey(m_config.server));
    QPointer<UpdateChecker> self(this);
    ask(self, CloudClient::create(cfg), buildNumber(m_config.buildText),
        [self](qint64 build, QString version) {
            if (!self)
                return;
            self->m_build = build;
            self->m_available = version;
            Q_EMIT self->availableChanged();
        });
}

void UpdateChecker::skip()
{
    // Stored as a double, which holds whole numbers exactly up to 2^53.
    Settings::app().setValue(skipKey, double(m_build));
    if (!m_available)
        return;
    m_available.reset();
    Q_EMIT availableChanged();
}

qint64 UpdateChecker::buildNumber(const QString &text)
{
    // Eighteen digits fit in qint64 without overflow; longer text yields 0, and so does an empty
    // one.
    static const QRegularExpression digits(u"^[0-9]{1,18}$"_s);
    return digits.match(text).hasMatch() ? text.toLongLong() : 0;
}

QUrl UpdateChecker::downloadPage()
{
    return ProductSite::page(u"/download/"_s + CloudClient::platform());
}
