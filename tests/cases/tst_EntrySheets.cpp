// The link and text sheets in a real main window: the clipboard prefill, one Return loading once, the empty
// link, pasting, recognising; and every way out of a sheet (Escape, Cancel, the window's close) clearing the
// controller's sheet so that the next waiting review follows.
#include "../intake/CourtTestSupport.h"
#include "CaseStore.h"
#include "CaseWindowSupport.h"
#include "TestHome.h"
#include "TestMain.h"

#include "CourtController.h"
#include "GrowingTextEdit.h"
#include "Icons.h"
#include "L10n.h"
#include "LinkSheet.h"
#include "MainView.h"
#include "ReviewSheet.h"
#include "SettingsWatch.h"
#include "TaskStore.h"
#include "TextSheet.h"
#include "Toasts.h"
#include "ViewPalette.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Passed to startCaseTest by init together with 10 February 2026, so the tests run against one
// fixed zone and day instead of the machine's own.
const QTimeZone kZone("Europe/Berlin");

enum class Way
{
    escape,
    cancel,
    close
};

} // namespace

// QTest::addColumn and QFETCH pass values through Qt's metatype system, which has to know the
// enum. The macro specializes a Qt template, so it must stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Way)

class tst_EntrySheets : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkspaceManager> m_manager;
    // Declared in order of dependence: the controller holds a raw pointer to the workspace, and
    // the window is built from raw pointers to both. Destruction in reverse order then ends the
    // window first and the manager last.
    std::shared_ptr<Workspace> m_ws;
    std::unique_ptr<CourtController> m_court;
    std::unique_ptr<MainView> m_view;

    // Sets the controller's sheet and returns the content of the dialog the main view shows for
    // it. Null means that no dialog is visible or that its content is another class than View, so
    // callers check the result before using it.
    template <typename View> View *open(const CourtSheet &sheet)
    {
        // No event loop runs between this call and the check below: the view has to show the
        // dialog before setSheet returns.
        m_court->setSheet(sheet);
        if (!m_view->sheetView() || !m_view->sheetView()->isVisible())
            return nullptr;
        return qobject_cast<View *>(m_view->sheetView()->content());
    }

    // With PELLANOR_SCREENSHOT_DIR set, a picture of the sheet for a look by eye.
    void snapshot(const QString &name) const
    {
        QCoreApplication::processEvents();
        const QByteArray dir = qgetenv("PELLANOR_SCREENSHOT_DIR");
        if (!dir.isEmpty() && m_view->sheetView())
            m_view->sheetView()->grab().save(QDir(QFile::decodeName(dir)).filePath(name + u".png"_s));
    }

    // True when the controller's state and the window agree on a review. Tests poll it while one
    // dialog gives way to the next, when sheetView() may be null or may still hold the old
    // content, so both sides are checked.
    bool reviewShown() const
    {
        return m_court->sheet() && m_court->sheet()->kind() == CourtSheet::Kind::review &&
               m_view->sheetView() && qobject_cast<ReviewSheet *>(m_view->sheetView()->content());
    }

private Q_SLOTS:
    void init()
    {
        // The home and the clock come first, then the manager, the workspace, the controller and
        // the window, since each later object is built from the earlier ones.
        startCaseTest(kZone, QDate(2026, 2, 10));
        SettingsWatch::shared().check();
        m_manager = std::make_unique<WorkspaceManager>(nullptr);
        m_ws = m_manager->workspace(Workspace::localID);
        m_court = std::make_unique<CourtController>(m_ws.get(), std::make_unique<ScriptedDialogs>());
        m_view = showMainView(*m_manager, m_ws.get(), m_court.get(), QSize(1200, 760));
        // Keys, focus and clicks need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get(), TestMain::hangGuardMs));
        // The clipboard and the toast are shared by the whole process. A link left by an earlier
        // row would prefill the next sheet, and an old message could pass for a new one.
        QGuiApplication::clipboard()->clear();
        clearToast();
    }

    // Qt Test runs this after every data row, failed ones included, so the next init does not
    // overwrite the members of a window that is still open.
    void cleanup() { closeIntakeWindow(m_view, m_court, m_ws, m_manager); }

    void linkPrefill_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("image");
        QTest::addColumn<QString>("field");
        QTest::newRow("a web link") << u"https://court.example/card/1"_s << false
                                    << u"https://court.example/card/1"_s;
        QTest::newRow("plain http") << u"http://court.example"_s << false << u"http://court.example"_s;
        QTest::newRow("other text") << u"Дело № А40-1/2023"_s << false << QString();
        QTest::newRow("a space before the link") << u" https://court.example"_s << false << QString();
        QTest::newRow("capital letters") << u"HTTPS://court.example"_s << false << QString();
        QTest::newRow("an image") << QString() << true << QString();
        QTest::newRow("nothing") << QString() << false << QString();
    }

    // The clipboard is filled before the sheet is opened, because the field is checked right after
    // opening. For the row "nothing" it stays as init cleared it.
    void linkPrefill()
    {
        QFETCH(QString, clipboard);
        QFETCH(bool, image);
        QFETCH(QString, field);
        if (image) {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::red);
            QGuiApplication::clipboard()->setImage(picture);
        } else if (!clipboard.isEmpty()) {
            QGuiApplication::clipboard()->setText(clipboard);
        }
        LinkSheet *sheet = open<LinkSheet>(CourtSheet::link(std::nullopt));
        QVERIFY(sheet);
        QCOMPARE(m_view->sheetView()->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->field()->text(), field);
        // The button has to agree with the prefilled text from the start, without any editing by
        // the user.
        QCOMPARE(sheet->loadButton()->isEnabled(), !field.isEmpty());
        snapshot(u"link_sheet"_s);
    }

    // One Return in the field downloads the act once and gives one review, for the sheet's case.
    void linkOneReturnLoadsOnce()
    {
        LocalHttpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        server.answers.insert("/act.txt", {200, CourtActs::ruling().toUtf8(), "text/plain; charset=utf-8"});
        // The id belongs to no case of this test; it is followed from the sheet through the
        // download to the review.
        const QUuid target = QUuid::createUuid();
        LinkSheet *sheet = open<LinkSheet>(CourtSheet::link(target));
        QVERIFY(sheet);
        // A QPointer turns null when the dialog is destroyed, so the wait for !dialog below proves
        // the deletion, where a raw pointer would dangle.
        QPointer<CourtSheetView> dialog = m_view->sheetView();
        // The sheet closes on the first Return, so a second firing through a default button could not be seen
        // below; no button of the dialog may take Return besides the field.
        for (const QPushButton *b : dialog->findChildren<QPushButton *>())
            QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->text()));
        sheet->field()->setFocus();
        // Typed key by key like a user's input. Qt's key codes for letters are those of the
        // capitals, so "h" is sent as Qt::Key_H while the text of the event stays "h".
        for (const QChar ch : server.url("/act.txt").toString())
            QTest::sendKeyEvent(QTest::Click, sheet->field(), Qt::Key(ch.toUpper().unicode()), QString(ch),
                                Qt::NoModifier);
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        // Closed first, one download under way.
        QVERIFY(!m_court->sheet());
        // Read before a QTRY macro runs the event loop, so the download has been counted but not
        // yet finished.
        QCOMPARE(m_court->busy(), 1);
        QTRY_VERIFY(!dialog);
        QTRY_VERIFY_WITH_TIMEOUT(reviewShown(), TestMain::hangGuardMs);
        QTRY_COMPARE(m_court->busy(), 0);
        // The whole list is compared: a second download would add a second "/act.txt".
        QCOMPARE(server.paths, QList<QByteArray>{"/act.txt"});
        // One review is shown and none waits behind it, so the act gave exactly one.
        QVERIFY(m_court->pending().isEmpty());
        const ActReview r = *m_court->sheet()->actReview();
        QCOMPARE(r.target, std::optional<QUuid>(target));
        QCOMPARE(r.parsed.number, u"А40-215566/2023"_s);
    }

    // Return on an empty field still closes the sheet; the controller says it is no link.
    void linkEmptyReturn()
    {
        LinkSheet *sheet = open<LinkSheet>(CourtSheet::link(std::nullopt));
        QVERIFY(sheet);
        // init cleared the clipboard, so there is no prefill and the button is disabled. Return in
        // the field is handled all the same.
        QVERIFY(!sheet->loadButton()->isEnabled());
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        QVERIFY(!m_court->sheet());
        QTRY_VERIFY(!m_view->sheetView());
        QTRY_COMPARE(Toasts::shared().message(), L(u"link.bad"_s));
        QCOMPARE(m_court->busy(), 0);
    }

    // A link with spaces around it can be loaded; the controller trims it.
    void linkWithSpaces()
    {
        LocalHttpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        server.answers.insert("/act.txt", {200, CourtActs::ruling().toUtf8(), "text/plain; charset=utf-8"});
        LinkSheet *sheet = open<LinkSheet>(CourtSheet::link(std::nullopt));
        QVERIFY(sheet);
        // Two spaces before and a tab after, so both ends need trimming before the server sees a
        // valid address.
        sheet->field()->setText(u"  "_s + server.url("/act.txt").toString() + u"\t"_s);
        QVERIFY(sheet->loadButton()->isEnabled());
        QTest::mouseClick(sheet->loadButton(), Qt::LeftButton);
        QVERIFY(!m_court->sheet());
        QTRY_VERIFY_WITH_TIMEOUT(reviewShown(), TestMain::hangGuardMs);
        QCOMPARE(server.paths.size(), 1);
        QVERIFY(!m_court->sheet()->actReview()->target);
    }

    // Any text with something besides white space counts. U+3000 and U+2028 are white space like a
    // plain blank, while a single letter between line breaks is enough to enable the button.
    void textEnabled_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("spaces and line breaks") << u"  \n\t \r\n"_s << false;
        QTest::newRow("ideographic space and line separator") << u"\u3000\u2028"_s << false;
        QTest::newRow("one letter") << u"\n ք \n"_s << true;
    }

    void textEnabled()
    {
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        TextSheet *sheet = open<TextSheet>(CourtSheet::text(std::nullopt));
        QVERIFY(sheet);
        sheet->editor()->setPlainText(text);
        QCOMPARE(sheet->parseButton()->isEnabled(), enabled);
        // Disabled, Return from elsewhere does nothing.
        sheet->parseButton()->setFocus();
        QTest::keyClick(sheet->parseButton(), Qt::Key_Return);
        // Recognising takes the sheet away from the controller, so the sheet remains exactly when
        // the button was disabled: has_value() is true for "empty" and false for "one letter".
        QCOMPARE(m_court->sheet().has_value(), !enabled);
    }

    // Two pastes in a row: an image carries no text and must leave what was typed, then a text
    // replaces it.
    void textPaste()
    {
        TextSheet *sheet = open<TextSheet>(CourtSheet::text(std::nullopt));
        QVERIFY(sheet);
        sheet->editor()->setPlainText(u"typed"_s);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QGuiApplication::clipboard()->setImage(picture);
        QTest::mouseClick(sheet->pasteButton(), Qt::LeftButton);
        QCOMPARE(sheet->editor()->toPlainText(), u"typed"_s);
        QGuiApplication::clipboard()->setText(u"Дело № 2-118/2025"_s);
        QTest::mouseClick(sheet->pasteButton(), Qt::LeftButton);
        QCOMPARE(sheet->editor()->toPlainText(), u"Дело № 2-118/2025"_s); // replaced, not added to
        snapshot(u"text_sheet"_s);
        QVERIFY(m_court->sheet()); // pasting does not close
    }

    // Return writes a new line in the editor; from the button it recognises the text, once, for the case.
    void textRecognise()
    {
        const QUuid target = QUuid::createUuid();
        TextSheet *sheet = open<TextSheet>(CourtSheet::text(target));
        QVERIFY(sheet);
        QPointer<CourtSheetView> dialog = m_view->sheetView();
        sheet->editor()->setFocus();
        sheet->editor()->setPlainText(CourtActs::ruling());
        // With the cursor at the end, Return adds its line break after the sample. The sample's
        // own last line break and the new one make the "\n\n" checked below.
        sheet->editor()->moveCursor(QTextCursor::End);
        QTest::keyClick(sheet->editor(), Qt::Key_Return);
        QVERIFY(m_court->sheet());
        QVERIFY(sheet->editor()->toPlainText().endsWith(u"\n\n"_s));
        // Return belongs to the editor, so Tab is the way by keyboard to the button and may not be
        // typed as text.
        QVERIFY(sheet->editor()->tabChangesFocus());
        sheet->parseButton()->setFocus();
        QTest::keyClick(sheet->parseButton(), Qt::Key_Return);
        QTRY_VERIFY(!dialog);
        QTRY_VERIFY_WITH_TIMEOUT(reviewShown(), TestMain::hangGuardMs);
        QTRY_COMPARE(m_court->busy(), 0);
        QVERIFY(m_court->pending().isEmpty());
        const ActReview r = *m_court->sheet()->actReview();
        QCOMPARE(r.target, std::optional<QUuid>(target));
        // Pasted text has no file behind it, so there is nothing to attach.
        QVERIFY(!r.attachment);
        QCOMPARE(r.parsed.number, u"А40-215566/2023"_s);
    }

    // Three sheets times three ways give nine rows. The kind travels as an int and is cast back in
    // the test.
    void exits_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Way>("way");
        for (auto [name, kind] :
             {std::pair{"link", CourtSheet::Kind::link}, std::pair{"text", CourtSheet::Kind::text},
              std::pair{"review", CourtSheet::Kind::review}}) {
            QTest::addRow("%s, Escape", name) << int(kind) << Way::escape;
            QTest::addRow("%s, Cancel", name) << int(kind) << Way::cancel;
            QTest::addRow("%s, window closed", name) << int(kind) << Way::close;
        }
    }

    // However the sheet is left, the controller's sheet is cleared and the review that waited follows.
    void exits()
    {
        QFETCH(int, kind);
        QFETCH(Way, way);
        const QUuid target = QUuid::createUuid();
        CourtSheet sheet = CourtSheet::link(target);
        if (CourtSheet::Kind(kind) == CourtSheet::Kind::text)
            sheet = CourtSheet::text(target);
        // This review is not given the target, so the comparison at the end can tell the waiting
        // review from it.
        if (CourtSheet::Kind(kind) == CourtSheet::Kind::review)
            sheet = CourtSheet::review(ActReview::make(std::nullopt, std::nullopt));
        m_court->setSheet(sheet);
        QPointer<CourtSheetView> dialog = m_view->sheetView();
        QVERIFY(dialog && dialog->isVisible());
        m_court->manual(target); // waits behind the sheet
        QCOMPARE(m_court->pending().size(), 1);

        // Each kind of sheet gives its Cancel button and the field a user would be typing in.
        // Escape is sent to that field, so a field that swallowed the key would be noticed.
        QPushButton *cancel = nullptr;
        QWidget *focus = nullptr;
        if (auto *link = qobject_cast<LinkSheet *>(dialog->content()))
            cancel = link->cancelButton(), focus = link->field();
        else if (auto *text = qobject_cast<TextSheet *>(dialog->content()))
            cancel = text->cancelButton(), focus = text->editor();
        else if (auto *review = qobject_cast<ReviewSheet *>(dialog->content()))
            cancel = review->cancelButton(), focus = review->fieldEdit(CaseField::number);
        QVERIFY(cancel && focus);
        switch (way) {
        case Way::escape:
            QTest::keyClick(focus, Qt::Key_Escape);
            break;
        case Way::cancel:
            QTest::mouseClick(cancel, Qt::LeftButton);
            break;
        case Way::close:
            // close() sends the same close event as the window's own close button.
            dialog->close();
            break;
        }
        // The controller's sheet is cleared at once, while the dialog itself may be deleted a
        // little later, hence the QTRY below.
        QVERIFY(!m_court->sheet());
        QTRY_VERIFY(!dialog);
        QVERIFY(storeUntouched());
        // The waiting review, 0.35 s on.
        QTRY_VERIFY(reviewShown());
        QCOMPARE(m_court->sheet()->actReview()->target, std::optional<QUuid>(target));
        QVERIFY(m_court->pending().isEmpty());
    }

private:
    // The tests start with no cases, so an empty list shows that leaving a sheet saved nothing.
    bool storeUntouched() const { return m_ws->store().cases().isEmpty(); }
};

PELLANOR_TEST_MAIN(tst_EntrySheets, .app = TestMain::App::widgets, .home = true, .setUp = applicationLook)

#include "tst_EntrySheets.moc"
