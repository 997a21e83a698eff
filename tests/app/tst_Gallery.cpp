#include "TestHome.h"
#include "TestMain.h"

#include "Gallery.h"

#include "AppSection.h"
#include "BackupMenu.h"
#include "CaseListModel.h"
#include "CloudSync.h"
#include "CourtSheetView.h"
#include "DateText.h"
#include "HearingsPage.h"
#include "L10n.h"
#include "MainView.h"
#include "ProfileStatusLine.h"
#include "ProfileSwitcher.h"
#include "ProgressTile.h"
#include "SearchField.h"
#include "SectionTab.h"
#include "ServerSheet.h"
#include "StatCard.h"
#include "WindowRoot.h"
#include "WorkspaceWindow.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(Gallery::Shot)
Q_DECLARE_METATYPE(Lang)

namespace {

// Where `w` is in its window.
QRect inWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Labels of the statistics tiles cut short, by the text they should show.
QStringList cutLabels(const QWidget *page)
{
    QStringList cut;
    for (const StatCard *card : page->findChildren<StatCard *>())
        if (card->isVisible() && card->labelLines().join(u' ') != card->label())
            cut.append(card->label());
    for (const ProgressTile *tile : page->findChildren<ProgressTile *>())
        if (tile->isVisible() && tile->labelLines().join(u' ') != L(u"st.total"_s))
            cut.append(L(u"st.total"_s));
    return cut;
}

} // namespace

// A few pictures of the gallery, in a dark theme and a right-to-left language at the minimum size: each one
// is written and shows something.
class tst_Gallery : public QObject
{
    Q_OBJECT

    QTemporaryDir m_out;
    std::unique_ptr<Gallery> m_gallery;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_out.isValid());
        TestHome::clear();
        m_gallery = std::make_unique<Gallery>(m_out.path());
    }
    void cleanupTestCase() { m_gallery.reset(); }

    void shots_data()
    {
        QTest::addColumn<Gallery::Shot>("shot");
        const QSize small(1200, 760);
        for (Gallery::State s : {Gallery::State::hearings, Gallery::State::review, Gallery::State::popover,
                                 Gallery::State::matrix, Gallery::State::matrixFocus,
                                 Gallery::State::settings, Gallery::State::restored, Gallery::State::widgets})
            QTest::newRow(qPrintable(Gallery::name(s)))
                << Gallery::Shot{s, AppTheme::midnight, Lang::ar, small};
        QTest::newRow("empty ivory hy")
            << Gallery::Shot{Gallery::State::empty, AppTheme::ivory, Lang::hy, small};
    }
    // What the pictures show in full, in every language at every window size: the section tabs and the
    // search field inside the window, the labels of the statistics and the backups button uncut.
    void fits_data()
    {
        QTest::addColumn<Lang>("lang");
        QTest::addColumn<QSize>("size");
        for (Lang lang : {Lang::en, Lang::ru, Lang::hy, Lang::ar})
            for (const QSize &size : Gallery::sizes())
                QTest::addRow("%s %dx%d", qPrintable(Langs::code(lang)), size.width(), size.height())
                    << lang << size;
    }
    void fits()
    {
        QFETCH(Lang, lang);
        QFETCH(QSize, size);
        for (Gallery::State state : {Gallery::State::hearings, Gallery::State::matrix}) {
            QVERIFY(!m_gallery->take({state, AppTheme::midnight, lang, size}).isEmpty());
            WindowRoot *w = m_gallery->window();
            QVERIFY(w);
            QCOMPARE(w->size(), size);
            MainView *view = w->workspaceWindow()->mainView();
            const QRect tabs =
                inWindow(view->tab(AppSection::hearings)) | inWindow(view->tab(AppSection::matrix));
            QVERIFY(w->rect().contains(tabs));
            const SearchField *search = view->searchField();
            QVERIFY(w->rect().contains(inWindow(search)));
            QVERIFY(!tabs.intersects(inWindow(search)));
            QVERIFY(search->width() >= SearchField::narrowestWidth);
            const QStringList cut = cutLabels(
                view->page(state == Gallery::State::matrix ? AppSection::matrix : AppSection::hearings));
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
            const auto *backups = w->findChild<BackupMenu *>(u"backupMenu"_s);
            QVERIFY(backups);
            QCOMPARE(backups->text(), L(u"backups"_s));
        }
    }

    // The online states at the minimum size and on a small laptop's screen: the sidebar's failure text is
    // never cut silently (it wraps, or its middle gives way with the whole of it in the tip) and keeps the
    // time of the last success in sight; the sign-in sheet keeps its server field usable beside the
    // fingerprint check, on the screen.
    void onlineStates_data()
    {
        QTest::addColumn<Lang>("lang");
        QTest::addColumn<QSize>("size");
        for (Lang lang : {Lang::en, Lang::ru})
            for (const QSize &size : {QSize(1200, 760), QSize(1024, 700)})
                QTest::addRow("%s %dx%d", qPrintable(Langs::code(lang)), size.width(), size.height())
                    << lang << size;
    }
    void onlineStates()
    {
        QFETCH(Lang, lang);
        QFETCH(QSize, size);
        QVERIFY(!m_gallery->take({Gallery::State::syncFailed, AppTheme::ivory, lang, size}).isEmpty());
        WindowRoot *w = m_gallery->window();
        ProfileSwitcher *switcher = w->findChild<ProfileSwitcher *>();
        QVERIFY(switcher);
        const ProfileStatusLine *line = switcher->statusLine();
        const CloudSyncStatus status = w->workspace()->sync()->status();
        QCOMPARE(status.kind(), CloudSyncStatus::Kind::offline);
        const QString since = DateText::format(status.at(), u"jm"_s);
        QVERIFY(line->info().text.endsWith(since));
        QVERIFY2(line->shownText().endsWith(since), qPrintable(line->shownText()));
        QVERIFY(w->rect().contains(inWindow(line)));
        QTRY_COMPARE(line->height(), line->heightForWidth(line->width()));
        // Longer than one line here: it takes two.
        QVERIFY(QFontMetrics(line->font()).horizontalAdvance(line->info().text) > line->width());
        QVERIFY(line->height() > QFontMetrics(line->font()).height());
        if (line->shownText() != line->info().text)
            QVERIFY(switcher->shownToolTip().contains(line->info().text));

        QVERIFY(!m_gallery->take({Gallery::State::signIn, AppTheme::ivory, lang, size}).isEmpty());
        MainView *view = w->workspaceWindow()->mainView();
        QVERIFY(view->sheetView());
        auto *sheet = qobject_cast<ServerSheet *>(view->sheetView()->content());
        QVERIFY(sheet);
        QVERIFY(sheet->trustPanel()->isVisible());
        const QLineEdit *field = sheet->urlField();
        QVERIFY(field->isVisible());
        QVERIFY2(field->width() >= field->minimumSizeHint().width(),
                 qPrintable(QString::number(field->width())));
        QVERIFY2(field->height() >= field->minimumSizeHint().height(),
                 qPrintable(QString::number(field->height())));
        // Where the user can reach it: inside the sheet's window, which is no taller than the screen.
        const QRect onSheet(field->mapTo(sheet->window(), QPoint(0, 0)), field->size());
        QVERIFY(sheet->window()->rect().contains(onSheet));
        QVERIFY(sheet->window()->frameGeometry().height() <= w->screen()->availableGeometry().height());
    }

    // A hearing seven days away at 10:00 is in the group of the next seven days and in its count.
    void weekBoundary()
    {
        QVERIFY(!m_gallery->take({Gallery::State::weekBoundary, AppTheme::ivory, Lang::en, {1200, 760}})
                     .isEmpty());
        auto *page = qobject_cast<HearingsPage *>(
            m_gallery->window()->workspaceWindow()->mainView()->page(AppSection::hearings));
        QVERIFY(page);
        QString group;
        for (const CaseGroup &g : page->model()->groups())
            for (const CourtCase &c : g.cases)
                if (c.number == u"А40-70707/2026"_s)
                    group = g.id;
        QCOMPARE(group, u"g.week"_s);
        // With the samples' hearings of today, tomorrow and in four days.
        QCOMPARE(page->stat(u"st.hWeek"_s)->value(), 4);
    }

    void shots()
    {
        QFETCH(Gallery::Shot, shot);
        const QString path = m_gallery->take(shot);
        QVERIFY2(!path.isEmpty(), qPrintable(Gallery::fileName(shot)));
        QCOMPARE(QFileInfo(path).fileName(), Gallery::fileName(shot));
        const QImage image(path);
        QVERIFY(!image.isNull());
        QVERIFY2(!Gallery::isBlank(image), qPrintable(path));
    }
};

PELLANOR_TEST_MAIN(tst_Gallery, .app = TestMain::App::widgets, .home = true)

#include "tst_Gallery.moc"
