#include "AppRun.h"
#include "TestMain.h"

#include "TrayIcon.h"

#include <QSystemTrayIcon>
#include <xcb/xcb.h>

#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

// The smallest tray an X desktop can have: it owns the tray selection of the first screen, says so to every
// client, and notes the windows that ask to be docked.
class XTrayHost
{
public:
    ~XTrayHost()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }

    bool start()
    {
        int screenNo = 0;
        m_c = xcb_connect(nullptr, &screenNo);
        if (xcb_connection_has_error(m_c))
            return false;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screenNo; ++i)
            xcb_screen_next(&it);
        const xcb_window_t root = it.data->root;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, it.data->root_visual, 0, nullptr);
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNo));
        m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        xcb_set_selection_owner(m_c, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t announce{};
        announce.response_type = XCB_CLIENT_MESSAGE;
        announce.format = 32;
        announce.window = root;
        announce.type = atom("MANAGER");
        announce.data.data32[0] = XCB_CURRENT_TIME;
        announce.data.data32[1] = selection;
        announce.data.data32[2] = m_window;
        xcb_send_event(m_c, false, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&announce));
        xcb_flush(m_c);
        return true;
    }

    // Closing the tray's window gives up the selection, as a tray that ends does.
    void stop()
    {
        xcb_destroy_window(m_c, m_window);
        xcb_flush(m_c);
    }

    // The windows that asked to be docked so far.
    QList<quint32> docked()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *m = reinterpret_cast<xcb_client_message_event_t *>(e);
                constexpr quint32 requestDock = 0;
                if (m->type == m_opcode && m->data.data32[1] == requestDock)
                    m_docked.append(m->data.data32[2]);
            }
            std::free(e);
        }
        return m_docked;
    }

private:
    xcb_atom_t atom(const QByteArray &name)
    {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, false, quint16(name.size()), name.constData()), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
    QList<quint32> m_docked;
};

} // namespace

// The tray icon on a real X server: a tray that appears after the application started gets the icon, and
// whether the last window ends the application follows whether there is a tray at that moment.
class tst_TrayIcon : public QObject
{
    Q_OBJECT

    AppRun m_run;

private Q_SLOTS:
    void init()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs an X display");
        AppRun::freshHome();
    }
    void cleanup() { m_run.reset(); }

    void aTrayThatAppearsLaterGetsTheIcon()
    {
        VelmoraApp &app = m_run.start(true);
        // The tray icon comes with the first window's content.
        QTRY_VERIFY_WITH_TIMEOUT(app.tray(), TestMain::hangGuardMs);
        if (TrayIcon::available())
            QSKIP("this display has a tray already");
        QVERIFY(!app.tray()->isShown());
        QVERIFY(app.quitsWithLastWindow());

        XTrayHost tray;
        QVERIFY(tray.start());
        QTRY_VERIFY_WITH_TIMEOUT(!tray.docked().isEmpty(), TestMain::hangGuardMs);
        QVERIFY(app.tray()->isShown());
        // Closing the last window now leaves the application running in the tray.
        QVERIFY(!app.quitsWithLastWindow());

        tray.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!app.tray()->isShown(), TestMain::hangGuardMs);
        QVERIFY(app.quitsWithLastWindow());
    }
};

// The tray lives on the X server, not on the offscreen platform the other tests use.
PELLANOR_TEST_MAIN(tst_TrayIcon, .app = TestMain::App::widgets, .home = true, .display = true)
#include "tst_TrayIcon.moc"
