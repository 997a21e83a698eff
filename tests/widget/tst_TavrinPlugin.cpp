/*
 * Loads the built plug-in once and drives it along the host's path: descriptor, provider, entry,
 * view. Concrete view classes are out of reach here, so the tests read a view through its "texts"
 * property, its palette and its layout direction. The test and the plug-in share state through
 * stored settings and the tasks file: a test writes there first, then asks the plug-in.
 * initTestCase() must succeed before anything else, since every case uses the pointer it sets.
 */
#include "TestHome.h"
#include "TestMain.h"

#include "L10n.h"
#include "RecordCoder.h"
#include "Settings.h"
#include "TaskStore.h"
#include "ThemeColors.h"
#include "ViewPalette.h"
#include "WidgetExtension.h"

#include <QJsonArray>
#include <QPluginLoader>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The built plug-in as the host sees it: loaded with QPluginLoader and used only through its interface.
class tst_TavrinPlugin : public QObject
{
    Q_OBJECT

    QPluginLoader m_loader{QStringLiteral(TAVRIN_PLUGIN_PATH)};
    // Points at the plug-in's root object, which belongs to the loader, so the tests never delete
    // it.
    WidgetExtension *m_extension = nullptr;

    // makeView() needs a runner, but no test here presses a button, so it does nothing. Each test
    // declares its runner before the views, so it is destroyed after them.
    struct NoRunner : IntentRunner
    {
        void run(const WidgetIntent &) override {}
    };

    // Gives null for an unknown kind, and the callers use the result without a check. They pass
    // only the two kinds that bundle() verifies.
    const WidgetDescriptor *widget(const QString &kind) const
    {
        for (const WidgetDescriptor *d : m_extension->widgets())
            if (d->kind() == kind)
                return d;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // When a check fails in initTestCase(), Qt Test runs none of the test functions, so
        // m_extension is never used while null.
        QVERIFY2(m_loader.load(), qPrintable(m_loader.errorString()));
        QCOMPARE(m_loader.metaData().value(u"IID"_s).toString(), QStringLiteral(WidgetExtension_iid));
        m_extension = qobject_cast<WidgetExtension *>(m_loader.instance());
        QVERIFY(m_extension);
    }

    void init() { TestHome::clear(); }

    void bundle()
    {
        const QList<const WidgetDescriptor *> widgets = m_extension->widgets();
        QCOMPARE(widgets.size(), 2);
        // The position counts too: hearings first, tasks second.
        QCOMPARE(widgets.at(0)->kind(), u"HearingsWidget"_s);
        QCOMPARE(widgets.at(1)->kind(), u"Tavrin"_s);
        QCOMPARE(widgets.at(0)->supportedFamilies(),
                 (QList<WidgetFamily>{WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                      WidgetFamily::systemLarge}));
        QCOMPARE(widgets.at(1)->supportedFamilies(), WidgetFamilies::all());
    }

    void namesFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("hy") << u"hy"_s;
        QTest::newRow("ar") << u"ar"_s;
    }

    void namesFollowTheLanguage()
    {
        QFETCH(QString, lang);
        // The language reaches the plug-in through the stored setting; the plug-in is already
        // loaded, so it has to take up the new value afterwards.
        Settings::group().setValue(u"lang"_s, lang);
        const Lang l = *Langs::fromCode(lang);
        // Looks the text up for the language given, so the expected strings don't depend on which
        // language this program is using.
        auto text = [&](const char *key) { return L10n::lookup(L10n::table(), QString::fromLatin1(key), l); };
        QCOMPARE(widget(u"Tavrin"_s)->displayName(), text("app"));
        QCOMPARE(widget(u"Tavrin"_s)->description(), text("w.desc"));
        QCOMPARE(widget(u"HearingsWidget"_s)->displayName(), text("w.hearings"));
        QCOMPARE(widget(u"HearingsWidget"_s)->description(), text("w.hDesc"));
        NoRunner runner;
        for (const WidgetDescriptor *d : m_extension->widgets()) {
            std::unique_ptr<QWidget> view(
                d->makeView(d->makeProvider()->placeholder(), WidgetFamily::systemSmall, runner, nullptr));
            // Of the three languages only Arabic runs from right to left.
            QCOMPARE(view->layoutDirection(), lang == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        }
    }

    void themeOfTheContainer_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("dark");
        QTest::newRow("absent") << QString() << u"ivory"_s << false;
        QTest::newRow("sage") << u"sage"_s << u"sage"_s << false;
        QTest::newRow("graphite") << u"graphite"_s << u"graphite"_s << true;
        QTest::newRow("midnight") << u"midnight"_s << u"midnight"_s << true;
        // An unknown name is treated like an absent one and falls back to ivory.
        QTest::newRow("not a theme") << u"neon"_s << u"ivory"_s << false;
    }

    void themeOfTheContainer()
    {
        QFETCH(QString, stored);
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        // An empty value in the row means that the setting is not written at all, rather than
        // stored as an empty string.
        if (!stored.isEmpty())
            Settings::group().setValue(u"theme"_s, stored);
        const AppTheme t = *AppThemes::fromRaw(theme);
        NoRunner runner;
        for (const WidgetDescriptor *d : m_extension->widgets()) {
            // The plug-in stays loaded across all rows, so a theme read once at load would fail
            // from the second theme on.
            QCOMPARE(d->isDark(), dark);
            QCOMPARE(d->containerBackground(), ViewPalette::color(ThemeColors::of(t).glass, 0.92));
            auto provider = d->makeProvider();
            std::unique_ptr<QWidget> view(
                d->makeView(provider->placeholder(), WidgetFamily::systemMedium, runner, nullptr));
            // Drawn light or dark by the theme, whatever the desktop's own palette.
            QCOMPARE(view->palette().color(QPalette::WindowText),
                     ViewPalette::palette(t).color(QPalette::WindowText));
        }
    }

    void viewsThroughTheInterface()
    {
        TaskStore store(TaskStore::defaultFile);
        store.setTasks({MatrixTask::create(u"Draft the appeal"_s, Quadrant::doNow)});
        NoRunner runner;

        const WidgetDescriptor *tasks = widget(u"Tavrin"_s);
        std::unique_ptr<QWidget> placeholder(tasks->makeView(tasks->makeProvider()->placeholder(),
                                                             WidgetFamily::systemSmall, runner, nullptr));
        // Three texts come before the first task's title, so index 3 is that title. mid() returns
        // an empty list when there are fewer texts, which fails the comparison instead of reading
        // past the end.
        QCOMPARE(placeholder->property("texts").toStringList().mid(3, 1),
                 QStringList{TaskStore::sample().first().title});

        const WidgetTimeline t = tasks->makeProvider()->timeline();
        QCOMPARE(t.entries.size(), 1);
        QCOMPARE(t.policy.kind, WidgetReloadPolicy::Kind::after);
        std::unique_ptr<QWidget> view(
            tasks->makeView(t.entries.first(), WidgetFamily::systemSmall, runner, nullptr));
        // The single task on disk replaces the sample, and the whole list is four texts, with the
        // title again at index 3.
        QCOMPARE(view->property("texts").toStringList(),
                 (QStringList{u"1"_s, L(u"q1"_s), u"1"_s, u"Draft the appeal"_s}));

        const WidgetDescriptor *hearings = widget(u"HearingsWidget"_s);
        std::unique_ptr<QWidget> empty(
            hearings->makeView(hearings->makeProvider()->timeline().entries.first(),
                               WidgetFamily::systemLarge, runner, nullptr));
        // This test stores no hearings, so the widget shows its heading and the line for an empty
        // list.
        QCOMPARE(empty->property("texts").toStringList(), (QStringList{L(u"w.hearings"_s), L(u"w.none"_s)}));
        // The view has no parent or layout to size it, so it gets a size before it is drawn.
        empty->resize(340, 358);
        QVERIFY(!empty->grab().toImage().isNull());
    }

    void performsTheTaskIntent()
    {
        const MatrixTask task = MatrixTask::create(u"Pay the fee"_s, Quadrant::plan);
        {
            // The store's scope ends before the plug-in is called, so the task reaches the plug-in
            // through the file alone.
            TaskStore store(TaskStore::defaultFile);
            store.setTasks({task});
        }
        // The same form that ToggleTaskIntent uses for its parameter: upper case, without braces.
        const QString id = task.id.toString(QUuid::WithoutBraces).toUpper();
        // An unknown action is refused even with a valid id. The next call returns true, which
        // shows that the task was still open after this one.
        QVERIFY(!m_extension->perform({u"SomethingElse"_s, id}));
        QVERIFY(m_extension->perform({u"ToggleTaskIntent"_s, id}));
        // A new store reads the file again, so this sees what the plug-in saved.
        TaskStore reopened(TaskStore::defaultFile);
        QVERIFY(reopened.tasks().first().done);
        // The result says whether anything changed. Despite its name the action only completes a
        // task: on one already done it returns false and leaves it done.
        QVERIFY(!m_extension->perform({u"ToggleTaskIntent"_s, id})); // completing twice does not reopen
        QVERIFY(TaskStore(TaskStore::defaultFile).tasks().first().done);
    }
};

PELLANOR_TEST_MAIN(tst_TavrinPlugin, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_TavrinPlugin.moc"
