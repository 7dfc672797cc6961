#include "app/platform/QtClipboard.h"
#include "app/platform/x11/X11SelectionProbe.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/support/TestRegistry.h"

#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace DesktopHelpers;

namespace {

// An X client that takes a selection and then never reads its events, like a hung
// application: every request for the selection goes unanswered.
class SilentOwner
{
public:
    explicit SilentOwner(const char *selectionName)
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        auto *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(selectionName)), selectionName), nullptr);
        xcb_set_selection_owner(m_connection, window, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        xcb_aux_sync();
    }
    ~SilentOwner() { xcb_disconnect(m_connection); }

private:
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t *m_connection;
};

} // namespace

// A clipboard owner that never answers must not hold the program: Qt would wait 5 s for
// each format, on the main thread. The read finds nothing instead; an owner that answers
// is read as before.
class X11SelectionProbeTest : public QObject
{
    Q_OBJECT

    QtClipboard clipboard{[](QClipboard::Mode mode) { return X11SelectionProbe::ownerAnswers(mode); }};

private Q_SLOTS:
    void silentOwnerIsNotWaitedFor_data()
    {
        QTest::addColumn<QByteArray>("selection");
        QTest::newRow("clipboard") << QByteArray("CLIPBOARD");
        QTest::newRow("primary") << QByteArray("PRIMARY");
    }
    void silentOwnerIsNotWaitedFor()
    {
        QFETCH(QByteArray, selection);
        const SilentOwner owner(selection.constData());
        const QClipboard::Mode mode = selection == "PRIMARY" ? QClipboard::Selection : QClipboard::Clipboard;
        QTRY_VERIFY(mode == QClipboard::Clipboard ? !QGuiApplication::clipboard()->ownsClipboard()
                                                : !QGuiApplication::clipboard()->ownsSelection());
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!X11SelectionProbe::ownerAnswers(mode));
        const ClipboardSnapshot snapshot = mode == QClipboard::Clipboard ? clipboard.snapshot() : clipboard.primarySnapshot();
        QVERIFY(snapshot.isEmpty());
        if (mode == QClipboard::Clipboard)
            QVERIFY(!clipboard.text());
        // Qt alone would have waited 5 s for one format of it.
        QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
    }

    void answeringOwnerIsRead()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("answered");
        file.flush();
        Helper owner(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                               QStringLiteral("clipboard"), file.fileName()});
        QVERIFY(AsyncTest::waitUntil([] { return clipboardTarget(QStringLiteral("UTF8_STRING")) == "answered"; }));
        QVERIFY(X11SelectionProbe::ownerAnswers(QClipboard::Clipboard));
        QCOMPARE(clipboard.text(), std::optional<QString>(QStringLiteral("answered")));
        QVERIFY(!clipboard.snapshot().isEmpty());
        owner.process().kill();
        owner.process().waitForFinished(2000);
    }

    void ownSelectionIsReadWithoutAsking()
    {
        // Qt claims a selection with the time of the last X event it saw, and the server
        // ignores a claim older than the last owner's (the xclip above). The program claims
        // after the user's key press; here a window of ours being mapped brings fresh times.
        QWindow window;
        window.resize(8, 8);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        clipboard.setText(QStringLiteral("ours"));
        QVERIFY(X11SelectionProbe::ownerAnswers(QClipboard::Clipboard, std::chrono::milliseconds(0)));
        QCOMPARE(clipboard.text(), std::optional<QString>(QStringLiteral("ours")));
    }
};

FEXLO_TEST_X11(X11SelectionProbeTest)
#include "X11SelectionProbeTest.moc"
