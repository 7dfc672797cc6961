/*
 * Works the real settings window by key presses and checks what each one did. The nested Window
 * struct seeds settings and an in-memory store, opens the window on a chosen pane and waits until
 * it is on screen. The tests then move the focus with the FocusWalk helpers, press keys, and read
 * the outcome from the view model, the preferences, the store or QML items found by object name.
 * The store starts with exactly one mistake, so its count tells in nearly every test whether local
 * data was erased.
 */
#include "app/services/APIRouter.h"
#include "app/settings/SettingsViewModel.h"
#include "app/settings/SettingsWindow.h"
#include "app/store/MistakeRecord.h"
#include "app/ui/Theme.h"
#include "app/windows/QuickWindowHost.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/app/windows/DrillFixture.h"
#include "tests/app/windows/FocusWalk.h"
#include "tests/support/RenderOutput.h"
#include "tests/support/TestAPI.h"
#include "tests/support/TestRegistry.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>

#include <algorithm>

using namespace FocusWalk;

// The settings window from the keyboard alone, on the real view (rendered offscreen): Tab
// goes round the sidebar and every control of the pane with a visible ring, Space and
// Return work the focused control, the erase confirmation starts on Cancel and Escape
// cancels it, and a recorder started from the keyboard takes the shortcut.
class SettingsKeysTest : public QObject
{
    Q_OBJECT

    struct Window
    {
        // Members are destroyed from the last to the first, and this order matters: the window
        // goes before the engine its view was made with, then the router, and last the fixture,
        // whose settings, store and clock the others point to.
        SettingsFixture f;
        std::unique_ptr<APIRouter> router;
        QQmlEngine engine;
        std::unique_ptr<QWidget> window;
        // Points to the same object as window, which owns it.
        QuickWindowHost *host = nullptr;

        explicit Window(SettingsPane pane)
        {
            // Has to be written before the window is made, because the stored tab decides the pane
            // it opens on.
            f.standard->setValue(SettingsViewModel::tabKey, SettingsPanes::rawValue(pane));
            // One word gives the learning pane exactly one remove button, "myWords.remove.Zorvex",
            // which the tests look for by name.
            f.prefs.setMyWords({QStringLiteral("Zorvex")});
            f.context().insert(DrillFixture::mistake(QStringLiteral("She goed home."), QStringLiteral("She went home."),
                                                     QStringLiteral("goed"), QStringLiteral("went")));
            QVERIFY(f.context().save());
            APIRouter::Backends backends;
            // The router gets a TestAPI as its offline backend, and that is the only backend set
            // here.
            backends.makeOffline = [] { return std::make_shared<TestAPI>(); };
            router = std::make_unique<APIRouter>(f.prefs, std::move(backends));
            // The view's QML modules are looked up in the resources, so the path must be known
            // before the window is made.
            engine.addImportPath(QStringLiteral("qrc:/"));
            window = SettingsWindow::make(engine, f.windowServices(*router));
            // An unchecked cast: it relies on SettingsWindow::make returning a QuickWindowHost.
            host = static_cast<QuickWindowHost *>(window.get());
            window->show();
            // Focus and key handling need a window that is really shown, so nothing is pressed
            // before this.
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        }
        QQuickWidget *widget() const { return host->quickWidget(); }
        SettingsViewModel *model() const { return static_cast<SettingsViewModel *>(host->viewModel()); }
        void press(int key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(widget(), Qt::Key(key), modifiers); }
        qsizetype mistakes() { return f.context().fetchAll<MistakeRecord>().size(); }
        // Looks the popup up on each call, and one that is not found counts as closed. That makes
        // it fit for polling.
        bool confirmationOpen() const
        {
            auto *popup = host->view()->findChild<QObject *>(QStringLiteral("settings.eraseConfirmation"));
            return popup && popup->property("visible").toBool();
        }
    };

    // The part of the Tab order that every pane shares. The tests put a pane's own controls after
    // it.
    static QStringList sidebar()
    {
        return {"settings.sidebar.general", "settings.sidebar.learning", "settings.sidebar.profile",
                "settings.sidebar.advanced", "link.company", "link.support"};
    }

private Q_SLOTS:
    // A ring that a positioner lays out with the control's parts lays it out again for ever.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("polish\\(\\) loop"))); }

    void initTestCase()
    {
        // The theme is one object for the whole process, so the appearance set here holds for each
        // test until something changes it. cleanupTestCase sets it to "system" for the tests that
        // run after this class.
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
        NativeLanguage::setCurrent(NativeLanguage::tr);
    }
    void cleanupTestCase() { Theme::instance()->setAppearanceName(QStringLiteral("system")); }

    // Each pane's controls in the order Tab reaches them, after the sidebar's rows and links; one
    // more Tab comes round to the first row, and Shift+Tab walks the same way back.
    void tabOrder_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<QStringList>("controls");
        // "shortcutRecord" is there twice, on either side of the "Use Ctrl+Alt+Y" button. The walk
        // is compared by position, so equal names do no harm there, but a search by name cannot
        // tell the two apart.
        QTest::newRow("general") << int(SettingsPane::general)
                                 << QStringList{"native-language", "shortcutRecord", "Use Ctrl+Alt+Y", "shortcutRecord",
                                                "settings.openAtLogin"};
        QTest::newRow("learning") << int(SettingsPane::learning)
                                  << QStringList{"settings.level", "explainIn", "settings.remindMe",
                                                 "myWords.remove.Zorvex", "myWords.field"};
        QTest::newRow("profile") << int(SettingsPane::profile) << QStringList{"Open Mistake Profile"};
        QTest::newRow("advanced") << int(SettingsPane::advanced)
                                  << QStringList{"Test", "settings.useAI", "settings.workOffline",
                                                 "settings.developer", "settings.erase"};
    }
    void tabOrder()
    {
        QFETCH(int, pane);
        QFETCH(QStringList, controls);
        Window w{SettingsPane(pane)};
        const QStringList order = sidebar() + controls;
        // For the general pane the order has 6 + 5 = 11 stops, so 12 steps are taken and the last
        // must land on the first sidebar row again.
        QCOMPARE(walk(w.widget(), int(order.size()) + 1), order + QStringList{order.first()});
        QStringList back = order;
        std::reverse(back.begin(), back.end());
        // The walk above ended on the first row, so going back starts with the last control. With
        // 11 stops, 10 steps reach the second row, which is the reversed order without its last
        // entry.
        QCOMPARE(walk(w.widget(), int(order.size()) - 1, true), back.mid(0, order.size() - 1));
        // Every control that Tab reaches shows its ring there.
        for (const QString &control : order) {
            QVERIFY(tabTo(w.widget(), control));
            QVERIFY2(ringShown(focused(w.widget())), qPrintable(control));
        }
        // Tab passed over every control, the erase button included, and must not have set any of
        // them off.
        QCOMPARE(w.mistakes(), 1);
    }

    // A key on the control Tab reached and what it did.
    void keys_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("effect");
        // The effect is a word that keys() turns into a check. After "pane " comes the raw name of
        // the pane expected to open.
        QTest::newRow("Space on a sidebar row") << int(SettingsPane::general) << "settings.sidebar.advanced"
                                                << int(Qt::Key_Space) << "pane advanced";
        QTest::newRow("Return on a sidebar row") << int(SettingsPane::general) << "settings.sidebar.learning"
                                                 << int(Qt::Key_Return) << "pane learning";
        QTest::newRow("Space on a switch") << int(SettingsPane::advanced) << "settings.workOffline"
                                           << int(Qt::Key_Space) << "offline";
        QTest::newRow("Return on a switch") << int(SettingsPane::advanced) << "settings.workOffline"
                                            << int(Qt::Key_Return) << "offline";
        QTest::newRow("Return on the reminder switch") << int(SettingsPane::learning) << "settings.remindMe"
                                                       << int(Qt::Key_Return) << "hour enabled";
        QTest::newRow("Return on a picker opens its list") << int(SettingsPane::learning) << "settings.level"
                                                           << int(Qt::Key_Return) << "list open";
        QTest::newRow("Space on a picker opens its list") << int(SettingsPane::learning) << "settings.level"
                                                          << int(Qt::Key_Space) << "list open";
        QTest::newRow("Return on the developer group opens it") << int(SettingsPane::advanced) << "settings.developer"
                                                                << int(Qt::Key_Return) << "developer open";
        // The seeded word is the only one, so removing it leaves an empty list.
        QTest::newRow("Space on a word's remove button") << int(SettingsPane::learning) << "myWords.remove.Zorvex"
                                                         << int(Qt::Key_Space) << "no words";
        QTest::newRow("Space on Erase asks first") << int(SettingsPane::advanced) << "settings.erase"
                                                   << int(Qt::Key_Space) << "confirmation";
        QTest::newRow("Return on Erase asks first") << int(SettingsPane::advanced) << "settings.erase"
                                                    << int(Qt::Key_Return) << "confirmation";
    }
    void keys()
    {
        QFETCH(int, pane);
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, effect);
        Window w{SettingsPane(pane)};
        // The offline rows expect the switch to turn on, which proves something only if it starts
        // off.
        QVERIFY(!w.f.prefs.forceOffline());
        // On failure the message names the control that has the focus instead of the one looked
        // for.
        QVERIFY2(tabTo(w.widget(), control), qPrintable(focusedName(w.widget())));
        // Taken before the key is pressed, since an opened list may move the focus away from the
        // picker whose popup is checked below.
        QQuickItem *target = focused(w.widget());
        w.press(key);
        auto *view = w.host->view();
        // The pane, the offline setting and the word list must be right as soon as the key is
        // handled. Changes in the view, such as an opened list or an item becoming visible, are
        // polled because they may need the event loop. An effect with no branch fails the row
        // instead of passing unchecked.
        if (effect.startsWith(QLatin1String("pane ")))
            QCOMPARE(w.model()->currentRaw(), effect.mid(5));
        else if (effect == QLatin1String("offline"))
            QVERIFY(w.f.prefs.forceOffline());
        else if (effect == QLatin1String("hour enabled"))
            QTRY_VERIFY(view->findChild<QQuickItem *>(QStringLiteral("settings.hour"))->isEnabled());
        else if (effect == QLatin1String("list open"))
            QTRY_VERIFY(target->property("popup").value<QObject *>()->property("visible").toBool());
        else if (effect == QLatin1String("developer open"))
            QTRY_VERIFY(view->findChild<QQuickItem *>(QStringLiteral("settings.serverURL"))->isVisible());
        else if (effect == QLatin1String("no words"))
            QVERIFY(w.f.prefs.myWords().isEmpty());
        else if (effect == QLatin1String("confirmation"))
            QTRY_VERIFY(w.confirmationOpen());
        else
            QFAIL(qPrintable(effect));
        // Holds for the Erase rows too: asking for confirmation must not have erased anything yet.
        QCOMPARE(w.mistakes(), 1);
    }

    // The erase confirmation from the keyboard: it opens with Cancel focused, Tab stays
    // among its buttons, and only "Erase Local Data" erases. Closed, it gives the keys
    // back to "Erase…".
    void eraseConfirmation_data()
    {
        // The keys are pressed in turn once the confirmation is open and Cancel has the focus, so
        // one Tab stands on the erase button.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("erased");
        QTest::newRow("Escape cancels") << QList<int>{Qt::Key_Escape} << false;
        QTest::newRow("Return on Cancel cancels") << QList<int>{Qt::Key_Return} << false;
        QTest::newRow("Space on Cancel cancels") << QList<int>{Qt::Key_Space} << false;
        QTest::newRow("Escape on the erase button cancels") << QList<int>{Qt::Key_Tab, Qt::Key_Escape} << false;
        QTest::newRow("Return on the erase button erases") << QList<int>{Qt::Key_Tab, Qt::Key_Return} << true;
        // The second Tab comes back to Cancel, so Return cancels. If Tab left the confirmation or
        // stopped on the erase button, the result would differ.
        QTest::newRow("Tab goes round the two buttons") << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return} << false;
    }
    void eraseConfirmation()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, erased);
        Window w{SettingsPane::advanced};
        QVERIFY(tabTo(w.widget(), QStringLiteral("settings.erase")));
        w.press(Qt::Key_Space);
        QTRY_VERIFY(w.confirmationOpen());
        // Must be settled before the row's keys are sent, as each row counts its Tabs from Cancel.
        QTRY_COMPARE(focusedName(w.widget()), QStringLiteral("settings.eraseCancel"));
        QVERIFY(ringShown(focused(w.widget())));
        for (const int key : std::as_const(keys))
            w.press(key);
        QTRY_VERIFY(!w.confirmationOpen());
        // Read only after the confirmation has closed: the seeded mistake is gone after an erase
        // and still there after a cancel.
        QCOMPARE(w.mistakes(), erased ? 0 : 1);
        // The focus may come back a moment after the popup has closed, so it is polled. Without it
        // a keyboard user would have to start again from the sidebar.
        QTRY_COMPARE(focusedName(w.widget()), QStringLiteral("settings.erase"));
        QVERIFY(ringShown(focused(w.widget())));
    }

    // Opened with the mouse, the confirmation still takes Escape, and afterwards the
    // window's own keys work again.
    void eraseConfirmationFromTheMouse()
    {
        Window w{SettingsPane::advanced};
        // The button is found by name, not reached with Tab, so the focus has not been put on it
        // when the confirmation opens.
        auto *erase = w.host->view()->findChild<QQuickItem *>(QStringLiteral("settings.erase"));
        QVERIFY(erase);
        // As a click does: the button is pressed without taking the focus.
        QVERIFY(QMetaObject::invokeMethod(erase, "clicked"));
        QTRY_VERIFY(w.confirmationOpen());
        QCOMPARE(focusedName(w.widget()), QStringLiteral("settings.eraseCancel"));
        w.press(Qt::Key_Escape);
        QTRY_VERIFY(!w.confirmationOpen());
        QCOMPARE(w.mistakes(), 1);
        // Ctrl+2 goes to the second pane, learning. It would not get there if the closed
        // confirmation still held the keys.
        w.press(Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(w.model()->currentRaw(), QStringLiteral("learning"));
    }

    // Space on "Record" starts the recorder with the keys on it; the next combination is
    // the shortcut, and the keys go back to the button, now "Change".
    void recorderFromTheKeyboard()
    {
        Window w{SettingsPane::general};
        // Tab meets two buttons with this name. The first is the one that records the checkText
        // shortcut, as the check below shows.
        QVERIFY(tabTo(w.widget(), QStringLiteral("shortcutRecord")));
        w.press(Qt::Key_Space);
        // Compared at once: the key press that follows goes to whatever has the focus, so the
        // field must already have it.
        QCOMPARE(focusedName(w.widget()), QStringLiteral("shortcutField"));
        QVERIFY(ringShown(focused(w.widget())));
        w.press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        // Shows that the combination was taken as a shortcut and stored, not handled as an
        // ordinary key of the window.
        QVERIFY(w.f.shortcuts.shortcut(ShortcutName::checkText).has_value());
        QTRY_COMPARE(focusedName(w.widget()), QStringLiteral("shortcutRecord"));
        QCOMPARE(focused(w.widget())->property("text").toString(), QStringLiteral("Change"));
        QVERIFY(ringShown(focused(w.widget())));
        // Escape while recording stops it, and the keys come back the same way.
        w.press(Qt::Key_Return);
        // Return starts the recorder just as Space did above, now from a button that already has a
        // shortcut.
        QCOMPARE(focusedName(w.widget()), QStringLiteral("shortcutField"));
        w.press(Qt::Key_Escape);
        QTRY_COMPARE(focusedName(w.widget()), QStringLiteral("shortcutRecord"));
    }

    // The ring of a focused control stands out at least 3:1 from what is around it, in
    // both appearances, on the sidebar, on a card and in the erase confirmation. The
    // pictures are kept for a person to look at.
    void focusRingsStandOut_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<int>("pane");
        QTest::addColumn<QString>("control");
        // Two appearances times seven controls give 14 rows, with tags such as "dark: switch".
        for (const QString &appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
            const QByteArray tag = appearance.toUtf8() + ": ";
            QTest::newRow(tag + "sidebar") << appearance << int(SettingsPane::general) << "settings.sidebar.learning";
            QTest::newRow(tag + "picker") << appearance << int(SettingsPane::general) << "native-language";
            QTest::newRow(tag + "switch") << appearance << int(SettingsPane::advanced) << "settings.useAI";
            QTest::newRow(tag + "word remove") << appearance << int(SettingsPane::learning) << "myWords.remove.Zorvex";
            QTest::newRow(tag + "erase") << appearance << int(SettingsPane::advanced) << "settings.erase";
            QTest::newRow(tag + "developer group") << appearance << int(SettingsPane::advanced) << "settings.developer";
            QTest::newRow(tag + "erase cancel") << appearance << int(SettingsPane::advanced) << "settings.eraseCancel";
        }
    }
    void focusRingsStandOut()
    {
        QFETCH(QString, appearance);
        QFETCH(int, pane);
        QFETCH(QString, control);
        // Set before the window is made, so the view has the wanted colours from its first frame.
        Theme::instance()->setAppearanceName(appearance);
        Window w{SettingsPane(pane)};
        // Cancel can be reached only while the confirmation is open, so this row goes through the
        // erase button and waits for the focus to arrive.
        if (control == QLatin1String("settings.eraseCancel")) {
            QVERIFY(tabTo(w.widget(), QStringLiteral("settings.erase")));
            w.press(Qt::Key_Space);
            QTRY_COMPARE(focusedName(w.widget()), control);
        } else {
            QVERIFY(tabTo(w.widget(), control));
        }
        QVERIFY(ringShown(focused(w.widget())));
        const QImage image = w.widget()->grabFramebuffer();
        // Saved before the contrast is checked, so a failing row leaves its picture as well, under
        // a name such as "focus-settings-dark-settings.erase".
        keepRender(image, QStringLiteral("focus-settings-%1-%2").arg(appearance, control));
        // Measured on the same image that was saved, so the picture shows just what the number was
        // taken from.
        const double contrast = ringContrast(w.widget(), image);
        // Light is put back before the check, not after it: a failing QVERIFY2 returns at once,
        // and the dark appearance would stay on for whatever runs next.
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
        QVERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
    }
};

FEXLO_TEST(SettingsKeysTest)
#include "SettingsKeysTest.moc"
