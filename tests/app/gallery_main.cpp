// velmora-gallery OUT [--quick] [--states NAME,NAME…] [--only=TEXT ...]: the gallery's pictures in OUT, over
// sample data in a throw-away home. Every state in ivory, graphite and midnight, in English, Russian,
// Armenian and Arabic, at the default and the minimum window size and on a small laptop's screen; --quick
// takes one picture of each state only; --states only the states named ("signIn,syncFailed"); --only=TEXT
// only the pictures whose file name holds one of the texts. Ends with 1 when a picture is missing or blank.
#include "TestHome.h"

#include "Gallery.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Before the application object: the sample data must never reach the user's own home.
    static TestHome home;
    QApplication qapp(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2 || args.at(1).startsWith(u'-')) {
        std::fprintf(stderr,
                     "usage: velmora-gallery OUT [--quick] [--states NAME,NAME...] [--only=TEXT ...]\n");
        return 2;
    }
    const bool quick = args.contains(QStringLiteral("--quick"));
    const qsizetype statesAt = args.indexOf(QStringLiteral("--states"));
    const QStringList only = statesAt > 0 ? args.value(statesAt + 1).split(u',') : QStringList();
    TestHome::clear();
    Gallery gallery(QFileInfo(args.at(1)).absoluteFilePath());

    QList<Gallery::Shot> shots;
    if (quick) {
        for (Gallery::State s : Gallery::states())
            shots.append({s, AppTheme::midnight, Lang::hy, {1200, 760}});
    } else {
        for (AppTheme theme : {AppTheme::ivory, AppTheme::graphite, AppTheme::midnight})
            for (Lang lang : {Lang::en, Lang::ru, Lang::hy, Lang::ar})
                for (QSize size : Gallery::sizes())
                    for (Gallery::State s : Gallery::states())
                        // Windows of their own size are the same at every window size.
                        if (size == Gallery::sizes().first() || s < Gallery::State::settings)
                            shots.append({s, theme, lang, size});
    }
    if (!only.isEmpty())
        shots.removeIf([&](const Gallery::Shot &shot) { return !only.contains(Gallery::name(shot.state)); });
    // --only=TEXT keeps the pictures whose file name holds one of the texts given.
    QStringList texts;
    for (const QString &a : args)
        if (a.startsWith(QStringLiteral("--only=")))
            texts.append(a.mid(7));
    if (!texts.isEmpty())
        shots.removeIf([&](const Gallery::Shot &shot) {
            return std::none_of(texts.begin(), texts.end(),
                                [&](const QString &t) { return Gallery::fileName(shot).contains(t); });
        });
    int failed = 0;
    for (const Gallery::Shot &shot : shots) {
        const QString path = gallery.take(shot);
        const bool ok = !path.isEmpty() && !Gallery::isBlank(QImage(path));
        failed += ok ? 0 : 1;
        std::fprintf(stderr, "%s %s\n", ok ? "ok  " : "FAIL", qPrintable(Gallery::fileName(shot)));
    }
    return failed == 0 ? 0 : 1;
}
