#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Asks the default server, at most once a day while the application runs, whether a newer build of the
// application exists, and publishes its version text for the update banner. The time of the last check is
// held in memory only, so every launch checks again when its first window is shown. Demonstration runs never
// check; failures of any kind are swallowed and the banner simply stays away.
class UpdateChecker : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString available READ availableText NOTIFY availableChanged)
public:
    struct Config
    {
        QString server;        // asked for "api/downloads"; its pin is read from the settings
        QString buildText;     // this application's build number as the build gives it
        QStringList arguments; // the process's command line
    };

    // The application's checker, asking the default server about this build.
    static UpdateChecker &shared();
    static Config standardConfig();

    explicit UpdateChecker(Config config, QObject *parent = nullptr);

    // The version text of a newer build, absent when there is nothing to offer.
    std::optional<QString> available() const { return m_available; }
    QString availableText() const { return m_available.value_or(QString()); }
    // The build number of the offered version; 0 before any offer.
    qint64 build() const { return m_build; }

    // Starts one request unless one was started within the last 24 hours or this is a demonstration run.
    void check();
    // "Later": the offered build is not offered again, and the banner goes in every window.
    void skip();

    // A build number written as a plain decimal integer; 0 for anything else ("1.2", "", "7a").
    static qint64 buildNumber(const QString &text);
    // The product's download page for this platform.
    static QUrl downloadPage();

    static constexpr qint64 interval = 86400; // seconds
    static const QString skipKey;             // "skipBuild"

Q_SIGNALS:
    void availableChanged();
    // A request ended, whatever its outcome.
    void finished();

private:
    void run();

    Config m_config;
    std::optional<QString> m_available;
    qint64 m_build = 0;
    std::optional<QDateTime> m_last; // none: never checked in this run
};
