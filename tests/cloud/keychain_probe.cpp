// Runs the credential operations once in the session this process was started in and prints what each gave,
// as one JSON object. The secrets to store are the arguments: token, session token, password.
#include "CloudConfig.h"
#include "Keychain.h"
#include "Profiles.h"
#include "Settings.h"

#include <QCoreApplication>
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

    QString error;
    out.insert("set"_L1, Keychain::set(account, args.at(1), &error));
    out.insert("setError"_L1, error);
    const auto read = Keychain::get(account);
    out.insert("get"_L1, read ? QJsonValue(*read) : QJsonValue());

    const CloudConfig cfg{profile.url, profile.email, args.at(2), u"AA:BB"_s};
    out.insert("save"_L1, cfg.save(&error));
    out.insert("saveError"_L1, error);
    out.insert("pinStored"_L1, Settings::app().contains(CloudConfig::pinKey(profile.url)));
    out.insert("loggedIn"_L1, CloudConfig::of(profile).isLoggedIn());

    out.insert("remember"_L1, Profiles::remember(profile.url, profile.email, args.at(3), &error));
    out.insert("rememberError"_L1, error);
    out.insert("password"_L1,
               Profiles::password(profile) ? QJsonValue(*Profiles::password(profile)) : QJsonValue());

    out.insert("forget"_L1, Profiles::forget(profile, &error));
    out.insert("forgetError"_L1, error);

    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}
