#pragma once

#include "CloudConfig.h"
#include "CloudResult.h"
#include "CourtCase.h"
#include "MatrixTask.h"
#include "TrustCheck.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSslError;

// The one client of the system's server: JSON requests (and raw act files) to the address of one CloudConfig,
// with its bearer token, every answer turned into bytes, a JSON object or one CloudError.
//
// Every TLS connection is checked before anything is sent on it (see TrustCheck): a server is accepted when
// the pin names its key or certificate, or when the system trusts it. The client remembers what it saw
// (`observedFingerprint`) and, once a pin was refused, reports every later failure as a changed certificate.
//
// Only https addresses are used, and plain http only on this computer (loopback); redirects are answered as
// errors, never followed, so a password or token is never sent on elsewhere.
//
// Made by create() and shared: a request keeps its client alive until it has its answer. One network session
// per client, made at the first request and reused, with nothing kept on disk and no cookies.
class CloudClient : public std::enable_shared_from_this<CloudClient>
{
public:
    struct LatestBuild
    {
        qint64 build = 0;
        QString version;
        friend bool operator==(const LatestBuild &a, const LatestBuild &b) = default;
    };

    static std::shared_ptr<CloudClient> create(CloudConfig cfg, TrustCheck trust = {});
    ~CloudClient();
    CloudClient(const CloudClient &) = delete;
    CloudClient &operator=(const CloudClient &) = delete;

    const CloudConfig &cfg() const { return m_cfg; }
    // The key's fingerprint (else the certificate's) of the last connection checked; absent before any.
    std::optional<QString> observedFingerprint() const { return m_observed; }
    std::optional<QString> observedCertificateFingerprint() const { return m_observedCertificate; }
    // The server's clock minus this computer's, in seconds, from the "Date" of the last answer; absent before
    // any answer carried one.
    std::optional<qint64> clockOffset() const { return m_clockOffset; }
    // What to add to this computer's times to put them on the server's time line: nothing for a clock within
    // a few minutes of the server's, else the offset to the whole minute (a wrong time zone, a clock an hour
    // fast), so that the seconds an answer takes do not reorder edits.
    qint64 clockCorrection() const;
    // Set when a server was refused for not matching the pin; never cleared.
    bool certMismatch() const { return m_certMismatch; }

    // A request fails when its whole answer has not come within `timeout` of the request being sent (of the
    // last part of its body going up, while a body goes up): an answer that trickles in is no answer.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // `path` is split at "/"; each piece is sent as one percent-encoded segment under the address's own path.
    // A body goes as JSON when `json` is set, else as raw bytes; a token only when `auth` is set.
    QCoro::Task<CloudResult<QByteArray>> request(QString method, QString path,
                                                 std::optional<QByteArray> body = std::nullopt,
                                                 bool json = true, bool auth = true);
    // A JSON object sent compactly; the answer's top-level object, or an empty one.
    QCoro::Task<CloudResult<QJsonObject>> post(QString path, QJsonObject body, bool auth);

    // The session token of a new account or of a sign-in.
    QCoro::Task<CloudResult<QString>> registerAccount(QString email, QString password);
    QCoro::Task<CloudResult<QString>> login(QString email, QString password);
    // True when the reset code went out by e-mail, false when the request went to the administrator.
    QCoro::Task<CloudResult<bool>> forgot(QString email);
    QCoro::Task<CloudResult<void>> reset(QString email, QString code, QString newPassword);

    QCoro::Task<CloudResult<QList<CourtCase>>> fetchCases();
    QCoro::Task<CloudResult<void>> putCase(CourtCase record);
    QCoro::Task<CloudResult<void>> deleteCase(QUuid id);
    // Act files by their stored name, which must be a plain file name.
    QCoro::Task<CloudResult<void>> putFile(QString name, QByteArray bytes);
    QCoro::Task<CloudResult<QByteArray>> getFile(QString name);
    // Sends every task and tombstone; answers the server's whole list after its merge.
    QCoro::Task<CloudResult<QList<MatrixTask>>> syncTasks(QList<MatrixTask> tasks,
                                                          QHash<QUuid, QDateTime> deleted);

    QCoro::Task<CloudResult<QString>> calendarPath();
    QCoro::Task<CloudResult<void>> feedback(QString text, QString email);
    // The newest build for a platform; absent when the answer has no usable entry for it.
    QCoro::Task<CloudResult<std::optional<LatestBuild>>> latestBuild(QString platform);

    // This computer's name as the user knows it, " · " and the application's display name.
    static QString deviceName();
    // The platform name the server knows builds and feedback by.
    static QString platform();

    // The full address of an API path, or nothing when the configured address cannot be used.
    std::optional<QUrl> endpoint(const QString &path) const;

private:
    struct Exchange;

    CloudClient(CloudConfig cfg, TrustCheck trust);

    QNetworkAccessManager *session();
    std::shared_ptr<Exchange> watch(QNetworkReply *reply);
    void check(QNetworkReply *reply, Exchange &exchange, const QList<QSslError> *errors);
    // A failure of the transfer, or a 2xx answer as it came; any other status is left in *status and *body
    // for the answer rules, which read the body (on a worker thread).
    std::optional<CloudResult<QByteArray>> answer(QNetworkReply *reply, Exchange &exchange, int *status,
                                                  QByteArray *body);

    CloudConfig m_cfg;
    TrustCheck m_trust;
    std::optional<QString> m_observed;
    std::optional<QString> m_observedCertificate;
    bool m_certMismatch = false;
    std::optional<qint64> m_clockOffset;
    QNetworkAccessManager *m_session = nullptr;
    std::chrono::milliseconds m_timeout{60'000};
};
