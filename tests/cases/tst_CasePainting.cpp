// How the hearings table wraps its texts: at blanks, never inside a word (one wider than the line stands
// alone, cut short with an ellipsis), line breaks kept, at most a number of lines with the rest marked as
// left over. Measuring and painting use these same breaks, so a row is always as tall as what it paints. A
// growing text field shows all its lines up to its limit, none hidden behind a scroll bar.
#include "CasePainting.h"
#include "GrowingTextEdit.h"
#include "TestMain.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace Qt::Literals::StringLiterals;

class tst_CasePainting : public QObject
{
    Q_OBJECT

    QFont m_font;

    // The width of `text` in the test font, so the cases do not depend on the font installed.
    qreal width(const QString &text) const { return QFontMetricsF(m_font).horizontalAdvance(text); }

    static QStringList lines(const QString &text, const CasePainting::Wrapped &w)
    {
        QStringList out;
        for (const auto &[start, length] : w.lines)
            out.append(text.mid(start, length));
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_font = QGuiApplication::font();
        m_font.setPixelSize(13);
    }

    void wrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("widthOf"); // the line is as wide as this text
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<QList<qsizetype>>("elided");
        QTest::newRow("fits") << u"О взыскании"_s << u"О взыскании долга"_s << 3
                              << QStringList{u"О взыскании"_s} << false << QList<qsizetype>{};
        QTest::newRow("wraps at blanks")
            << u"О взыскании долга по договору"_s << u"О взыскании долга"_s << 3
            << QStringList{u"О взыскании долга"_s, u"по договору"_s} << false << QList<qsizetype>{};
        QTest::newRow("blanks before a wrap dropped")
            << u"Истец:   ООО"_s << u"Истец: "_s << 3 << QStringList{u"Истец:"_s, u"ООО"_s} << false
            << QList<qsizetype>{};
        QTest::newRow("cut to the lines")
            << u"Պարտքի բռնագանձման պահանջի մասին"_s << u"Պարտքի բռնագանձման"_s << 1
            << QStringList{u"Պարտքի բռնագանձման"_s} << true << QList<qsizetype>{};
        QTest::newRow("trailing blanks are no rest")
            << u"А40-1/2025   "_s << u"А40-1/2025"_s << 1 << QStringList{u"А40-1/2025"_s} << false
            << QList<qsizetype>{};
        QTest::newRow("long word elided")
            << u"А40-215566/2023"_s << u"А40-2155"_s << 3 << QStringList{u"А40-215566/2023"_s} << false
            << QList<qsizetype>{0};
        QTest::newRow("long word on a line of its own")
            << u"О взыскании А40-215566/2023 долга"_s << u"О взыскании"_s << 3
            << QStringList{u"О взыскании"_s, u"А40-215566/2023"_s, u"долга"_s} << false
            << QList<qsizetype>{1};
        QTest::newRow("line breaks kept")
            << u"первая\nвторая"_s << u"первая вторая третья"_s << 3 << QStringList{u"первая"_s, u"вторая"_s}
            << false << QList<qsizetype>{};
        QTest::newRow("blanks only") << u"  "_s << u"abc"_s << 2 << QStringList{u"  "_s} << false
                                     << QList<qsizetype>{};
    }
    void wrap()
    {
        QFETCH(QString, text);
        QFETCH(QString, widthOf);
        QFETCH(int, maxLines);
        QFETCH(QStringList, lines);
        QFETCH(bool, truncated);
        QFETCH(QList<qsizetype>, elided);
        const TextFace face(m_font);
        const CasePainting::Wrapped w = CasePainting::wrap(text, face, width(widthOf) + 0.5, maxLines);
        QCOMPARE(tst_CasePainting::lines(text, w), lines);
        QCOMPARE(w.truncated, truncated);
        QCOMPARE(w.elided, elided);
        QCOMPARE(CasePainting::textHeight(text, face, width(widthOf) + 0.5, maxLines),
                 lines.size() * QFontMetricsF(m_font).height());
    }

    void blanksMeasuredInTheirWordsFont()
    {
        // Armenian letters come from a fallback font whose blank is wider: a line measured word by word is as
        // wide as the same line drawn whole, so a line that is a little too wide wraps.
        const QString text = u"գործը դատավորը կողմերը նիստի ամսաթիվը լրացվում"_s;
        const CasePainting::Wrapped w = CasePainting::wrap(text, TextFace(m_font), width(text) - 0.5, 0);
        QCOMPARE(w.lines.size(), 2);
        const CasePainting::Wrapped whole = CasePainting::wrap(text, TextFace(m_font), width(text) + 0.5, 0);
        QCOMPARE(lines(text, whole), QStringList{text});
    }

    void noBreakSpaceHolds()
    {
        // "ООО «Ромашка»" does not fit, yet it is not broken at its no-break space: it is elided as one word.
        const QString text = u"ООО\u00A0«Ромашка»"_s;
        const CasePainting::Wrapped w = CasePainting::wrap(text, TextFace(m_font), width(u"ООО «Ром"_s), 3);
        QCOMPARE(lines(text, w), QStringList{text});
        QCOMPARE(w.elided, QList<qsizetype>{0});
    }

    void overlongWordsStayInTheColumn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << u"Counterclaim: reinstatement notwithstanding"_s;
        QTest::newRow("ru") << u"О неосновательном обогащении правопреемника"_s;
        QTest::newRow("hy") << u"Անհիմն հարստացման վերադարձման պահանջ"_s;
    }
    void overlongWordsStayInTheColumn()
    {
        // A column narrower than each text's longest word: every word drawn is whole or ends in an ellipsis,
        // and nothing is drawn past the column.
        QFETCH(QString, text);
        const TextFace face(m_font);
        const qreal column = width(u"Counter"_s);
        const CasePainting::Wrapped w = CasePainting::wrap(text, face, column, 3);
        QVERIFY(!w.elided.isEmpty());
        const QStringList words = text.split(u' ');
        for (const QString &line : lines(text, w))
            for (const QString &word : line.split(u' '))
                QVERIFY2(words.contains(word), qPrintable(word));
        QImage image(400, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            CasePainting::drawText(p, QPointF(0, 0), column, text, face, Qt::black, 3);
        }
        for (int y = 0; y < image.height(); ++y)
            for (int x = int(std::ceil(column)) + 1; x < image.width(); ++x)
                QVERIFY2(image.pixel(x, y) == qRgb(255, 255, 255), qPrintable(u"%1,%2"_s.arg(x).arg(y)));
    }

    void growingFieldShowsItsLines_data()
    {
        QTest::addColumn<int>("width");
        for (int w = 285; w <= 420; w += 15)
            QTest::newRow(qPrintable(QString::number(w))) << w;
    }
    void growingFieldShowsItsLines()
    {
        // Up to its most lines a field grows with its text: no scroll bar, and no line runs past the text
        // area.
        QFETCH(int, width);
        GrowingTextEdit edit(1, 5);
        edit.setPlainText(
            u"о привлечении Орлова И. П., Зайцевой М. А., Гусева К. Н. к субсидиарной "
            u"ответственности по обязательствам должника (банкротство ООО «Северный терминал»)"_s);
        edit.resize(width, edit.sizeHint().height());
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit, TestMain::hangGuardMs));
        QCoreApplication::processEvents();
        QVERIFY(edit.lineCount() <= edit.maxLines());
        QCOMPARE(edit.shownLines(), edit.lineCount());
        QVERIFY(!edit.verticalScrollBar()->isVisible());
        int lines = 0;
        qreal height = 2 * edit.document()->documentMargin();
        for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
            height += edit.document()->documentLayout()->blockBoundingRect(b).height();
            lines += b.layout()->lineCount();
            for (int i = 0; i < b.layout()->lineCount(); ++i)
                QVERIFY(b.layout()->lineAt(i).naturalTextWidth() <= edit.viewport()->width());
        }
        QCOMPARE(lines, edit.lineCount());
        QVERIFY2(height <= edit.viewport()->height(), qPrintable(QString::number(height)));
    }

    void drawnHeightIsMeasuredHeight()
    {
        const TextFace face(m_font);
        const QString text =
            u"О защите деловой репутации, взыскании убытков и компенсации судебных расходов"_s;
        QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        for (int lines : {1, 2, 3, 0}) {
            const qreal drawn =
                CasePainting::drawText(p, QPointF(0, 0), 150, text, face, Qt::black, lines, 5, Qt::red);
            QCOMPARE(drawn, CasePainting::textHeight(text, face, 150, lines));
        }
        QCOMPARE(CasePainting::drawText(p, QPointF(0, 0), 150, QString(), face, Qt::black, 2), 0.0);
    }
};

PELLANOR_TEST_MAIN(tst_CasePainting, .app = TestMain::App::widgets)
#include "tst_CasePainting.moc"
