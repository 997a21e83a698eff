// Runs the credential operations once in the session this process was started in and prints what each gave,
// as one JSON object, then starts a profile's sync engine on that keyring and prints what its status line
// says. The secrets to store are the arguments: token, session token, password.
#include "CaseStore.h"
#include "CloudConfig.h"
#include "CloudSync.h"
#include "Keychain.h"
#include "ProfileStatusInfo.h"
#include "Profiles.h"
#include "Settings.h"
#include "TaskStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const SavedProfile profile{u"https://h.example:8787"_s, u"a@b.c"_s};
    const QString account = CloudConfig::sessionAccount(profile.id());
    QJsonObject out;

    const Keychain::Answer set = QCoro::waitFor(Keychain::write(account, args.at(1)));
    out.insert("set"_L1, set.ok);
    out.insert("setError"_L1, set.error);
    const Keychain::Answer read = QCoro::waitFor(Keychain::read(account));
    out.insert("get"_L1, read.value ? QJsonValue(*read.value) : QJsonValue());
    out.insert("getError"_L1, read.error);

    const CloudConfig cfg{profile.url, profile.email, args.at(2), u"AA:BB"_s};
    const std::optional<QString> saveError = QCoro::waitFor(CloudConfig::store(cfg));
    out.insert("save"_L1, !saveError);
    out.insert("saveError"_L1, saveError.value_or(QString()));
    out.insert("pinStored"_L1, Settings::app().contains(CloudConfig::pinKey(profile.url)));
    out.insert("loggedIn"_L1, QCoro::waitFor(CloudConfig::load(profile)).cfg.isLoggedIn());

    const Keychain::Answer password =
        QCoro::waitFor(Keychain::write(Profiles::passwordAccount(profile.id()), args.at(3)));
    out.insert("password"_L1, password.ok);
    out.insert("passwordError"_L1, password.error);

    CaseStore cases(profile.file());
    TaskStore tasks(profile.taskFile());
    CloudSync sync(profile, &cases, &tasks);
    QEventLoop started;
    QObject::connect(&sync, &CloudSync::startEnded, &started, &QEventLoop::quit);
    sync.start(); // ends from the event loop, once the keyring has answered
    started.exec();
    out.insert("statusLine"_L1, ProfileStatusInfo::of(sync.status(), profile).text);

    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}
