// The application with an act review on screen that the user has edited, ended by a signal:
//   review_at_quit differs|unnamed|same
// "differs": an act numbered 2-3456/2026 dropped on case 2-1187/2026; "same": one numbered 2-1187/2026
// dropped on it; in both the court is ticked and corrected. "unnamed": a blank review with only a defendant
// typed. The quit signals are wired as in the program's own main; it prints "ready" once the edits are in and
// runs until a signal ends it.
#include "AppPaths.h"
#include "CaseStore.h"
#include "Clock.h"
#include "CourtController.h"
#include "CourtSheetView.h"
#include "FileWriter.h"
#include "GrowingTextEdit.h"
#include "MainView.h"
#include "QuitSignals.h"
#include "ReviewSheet.h"
#include "VelmoraApp.h"
#include "WindowRoot.h"
#include "Workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTest>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int guardMs = 120'000;

int fail(const char *why)
{
    std::fprintf(stderr, "review_at_quit: %s\n", why);
    return 2;
}

ReviewSheet *shownReview(WindowRoot *w)
{
    const auto review = [w]() -> ReviewSheet * {
        MainView *view = w->workspaceWindow() ? w->workspaceWindow()->mainView() : nullptr;
        CourtSheetView *sheet = view ? view->sheetView() : nullptr;
        return sheet && sheet->isVisible() ? qobject_cast<ReviewSheet *>(sheet->content()) : nullptr;
    };
    return QTest::qWaitFor([&] { return review() != nullptr; }, guardMs) ? review() : nullptr;
}

void retype(GrowingTextEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(u"Velmora"_s);
    QApplication qapp(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString mode = args.value(1);
    if (mode != u"differs"_s && mode != u"unnamed"_s && mode != u"same"_s)
        return fail("usage: review_at_quit differs|unnamed|same");

    VelmoraApp app;
    const QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &app, &VelmoraApp::quitWithoutQuestion);
    app.start();
    WindowRoot *w = app.windows().value(0);
    if (!w || !QTest::qWaitFor([w] { return w->hasContent(); }, guardMs))
        return fail("no window");
    CourtController *court = w->court();
    CaseStore &store = w->workspace()->store();

    if (mode == u"unnamed"_s) {
        court->manual(std::nullopt);
        ReviewSheet *review = shownReview(w);
        if (!review)
            return fail("no review");
        retype(review->fieldEdit(CaseField::defendant), u"Beta LLC"_s);
    } else {
        CourtCase c = CourtCase::blank();
        c.number = u"2-1187/2026"_s;
        c.court = u"Old court"_s;
        store.upsert(c);
        const QString number = mode == u"same"_s ? c.number : u"2-3456/2026"_s;
        const QString text = u"Дело № "_s + number +
                             u"\n\nОПРЕДЕЛЕНИЕ\nо подготовке дела к судебному разбирательству\n\n"
                             u"Ответчик: ООО «Бета»\n"_s;
        // The act's stored copy, as a dropped file leaves it in the act folder.
        QFile act(AppPaths::acts() + u"/act-at-quit.txt"_s);
        if (!act.open(QIODevice::WriteOnly) || act.write(text.toUtf8()) < 0)
            return fail("no act file");
        act.close();
        CaseAttachment attachment;
        attachment.id = QUuid::createUuid();
        attachment.name = u"Определение.txt"_s;
        attachment.file = u"act-at-quit.txt"_s;
        attachment.added = Clock::now();
        court->handle(ActResult::ofText(text), attachment, c.id);
        ReviewSheet *review = shownReview(w);
        if (!review)
            return fail("no review");
        if (review->state().parsed().number != number)
            return fail("the act's number was not read");
        retype(review->fieldEdit(CaseField::court), u"Kirov District Court"_s);
        if (!review->takeBox(CaseField::court)->isChecked())
            review->takeBox(CaseField::court)->click();
    }
    const MainView *view = w->workspaceWindow()->mainView();
    if (!view->sheetView()->hasUnsavedEdits())
        return fail("the edits did not take");
    FileWriter::flushAll();
    std::puts("ready");
    std::fflush(stdout);
    const int code = QApplication::exec();
    FileWriter::flushAll();
    return code;
}
