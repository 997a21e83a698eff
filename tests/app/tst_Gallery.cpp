#include "TestHome.h"
#include "TestMain.h"

#include "Gallery.h"

#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(Gallery::Shot)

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
                                 Gallery::State::matrix, Gallery::State::settings, Gallery::State::widgets})
            QTest::newRow(qPrintable(Gallery::name(s)))
                << Gallery::Shot{s, AppTheme::midnight, Lang::ar, small};
        QTest::newRow("empty ivory hy")
            << Gallery::Shot{Gallery::State::empty, AppTheme::ivory, Lang::hy, small};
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
