#pragma once

// The TLS test server on 127.0.0.1 that the update check asks, on a self-signed certificate of its own.

#include "../cloud/CloudTestServer.h"

#include "CloudConfig.h"
#include "Settings.h"

#include <QTemporaryDir>

struct UpdateTestServer
{
    QTemporaryDir certs;
    std::optional<CloudTestServer::Certificate> cert;
    CloudTestServer server;

    // Makes the certificate and starts the server on it; on failure `why` says which step failed.
    bool start(QString *why)
    {
        if (!certs.isValid()) {
            *why = QStringLiteral("no folder for the certificate");
            return false;
        }
        cert = CloudTestServer::makeCertificate(certs.path(), QStringLiteral("self"), QStringLiteral("ec"),
                                                QStringLiteral("server"));
        if (!cert) {
            *why = QStringLiteral("no certificate");
            return false;
        }
        if (!server.start(cert)) {
            *why = QStringLiteral("the server did not start");
            return false;
        }
        return true;
    }

    // The server's key pinned, as a sign-in on it leaves it.
    void pin() const { Settings::app().setValue(CloudConfig::pinKey(server.url()), cert->keyFingerprint); }
};
