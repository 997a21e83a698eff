#include "CloudConfig.h"
#include "L10n.h"
#include "SavedProfile.h"
#include "TestMain.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// A saved profile's identity, the file names made from it, its server label and its JSON form.
class tst_SavedProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void idJoinsAddressAndEmail()
    {
        const SavedProfile p{u"https://h.example:8787"_s, u"anna@example.org"_s};
        QCOMPARE(p.id(), u"https://h.example:8787|anna@example.org"_s);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("sanitized");
        QTest::newRow("bar") << u"ab|cd"_s << u"ab_cd"_s;
        QTest::newRow("address and e-mail")
            << u"https://h.example:8787|me@x-y.org"_s << u"https___h_example_8787_me_x_y_org"_s;
        QTest::newRow("Cyrillic stays")
            << u"https://сервер.рф|юля@почта.рф"_s << u"https___сервер_рф_юля_почта_рф"_s;
        QTest::newRow("Armenian stays") << u"Երևան|անի@օրինակ.am"_s << u"Երևան_անի_օրինակ_am"_s;
        QTest::newRow("digits of other scripts") << u"٣٤|१२"_s << u"٣٤_१२"_s;
        QTest::newRow("numbers that are no digits") << u"Ⅻ½²"_s << u"Ⅻ½²"_s;
        QTest::newRow("circled letter is alphabetic") << u"Ⓐ"_s << u"Ⓐ"_s;
        QTest::newRow("letter with combining mark stays whole") << u"e\u0301|x"_s << u"e\u0301_x"_s;
        QTest::newRow("lone combining mark") << u"\u0301x"_s << u"_x"_s;
        QTest::newRow("emoji sequence is one character") << u"a👨‍👩‍👧b👍🏽"_s << u"a_b_"_s;
        QTest::newRow("line break pair is one character") << u"a\r\nb"_s << u"a_b"_s;
        QTest::newRow("blanks and punctuation") << u"a b\t~!"_s << u"a_b___"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void fileNames()
    {
        QFETCH(QString, id);
        QFETCH(QString, sanitized);
        QCOMPARE(SavedProfile::sanitized(id), sanitized);
        const qsizetype bar = id.indexOf(u'|');
        const SavedProfile p{bar < 0 ? id : id.left(bar), bar < 0 ? QString() : id.mid(bar + 1)};
        if (bar >= 0) {
            QCOMPARE(p.file(), "cases_"_L1 + sanitized + ".json"_L1);
            QCOMPARE(p.taskFile(), "tasks_"_L1 + sanitized + ".json"_L1);
        }
    }

    void host_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::newRow("default server") << CloudConfig::defaultURL() << L(u"srv.cloud"_s);
        for (const QString &old : CloudConfig::oldURLs())
            QTest::newRow(qPrintable(u"former server "_s + old)) << old << L(u"srv.cloud"_s);
        QTest::newRow("own server") << u"https://files.example.org:8443/sub"_s << u"files.example.org"_s;
        QTest::newRow("default server with a slash more")
            << CloudConfig::defaultURL() + u'/' << QUrl(CloudConfig::defaultURL()).host();
        QTest::newRow("no URL") << u"not a server"_s << u"not a server"_s;
        QTest::newRow("no host") << u"example.org:8787"_s << u"example.org:8787"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void host()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QCOMPARE((SavedProfile{url, u"a@b.c"_s}.host()), host);
    }

    void json_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("both") << R"({"url":"https://h","email":"a@b.c"})"_ba << true;
        QTest::newRow("more keys") << R"({"url":"https://h","email":"a@b.c","x":1})"_ba << true;
        QTest::newRow("no email") << R"({"url":"https://h"})"_ba << false;
        QTest::newRow("no url") << R"({"email":"a@b.c"})"_ba << false;
        QTest::newRow("email not a text") << R"({"url":"https://h","email":5})"_ba << false;
        QTest::newRow("null url") << R"({"url":null,"email":"a@b.c"})"_ba << false;
    }
    void json()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto p = SavedProfile::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(p.has_value(), decodes);
        if (p) {
            QCOMPARE(*p, (SavedProfile{u"https://h"_s, u"a@b.c"_s}));
            QCOMPARE(SavedProfile::fromJson(p->toJson()), p);
        }
    }

    void equalityIsExact()
    {
        const SavedProfile a{u"https://h"_s, u"a@b.c"_s};
        QVERIFY(a == (SavedProfile{u"https://h"_s, u"a@b.c"_s}));
        QVERIFY(a != (SavedProfile{u"https://h"_s, u"A@b.c"_s}));
        QVERIFY(a != (SavedProfile{u"https://h/"_s, u"a@b.c"_s}));
        const QSet<SavedProfile> set{a, a, SavedProfile{u"https://h"_s, u"A@b.c"_s}};
        QCOMPARE(set.size(), 2);
    }
};

PELLANOR_TEST_MAIN(tst_SavedProfile)
#include "tst_SavedProfile.moc"
