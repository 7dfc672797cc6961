/*
 * Drives the recording of a global shortcut from key press to stored setting. Keys go in as
 * numbers through handleKey; in the fixture's grabber, taken lists combinations held by others and
 * grabbed those the program holds itself. ShortcutText turns key events into combinations, caps
 * and display text, ShortcutRecorderModel judges a press and stores it through f.shortcuts, and
 * ShortcutCapsRecorderModel puts button texts and a suggestion around a recorder. A press counts
 * after startRecording; recording ends with a stored or cleared shortcut, Escape, cancel or the
 * end of the recorder, while a refused press leaves it running.
 */
#include "app/windows/ShortcutCapsRecorderModel.h"
#include "app/windows/ShortcutRecorderModel.h"
#include "app/windows/ShortcutText.h"
#include "tests/app/windows/FirstRunFixture.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

using Caps = QStringList;

namespace {
constexpr auto ctrl = Qt::ControlModifier;
constexpr auto alt = Qt::AltModifier;
constexpr auto shift = Qt::ShiftModifier;
// Qt's name for this key is Meta. The user is shown "Super", while the settings text says "Meta",
// as the "super and a key" row below expects.
constexpr auto super = Qt::MetaModifier;
const QKeyCombination ctrlAltY(ctrl | alt, Qt::Key_Y);
const QKeyCombination ctrlShiftD(ctrl | shift, Qt::Key_D);
} // namespace

class ShortcutRecorderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keycapsAndDisplay_data()
    {
        QTest::addColumn<QKeyCombination>("combination");
        QTest::addColumn<Caps>("caps");
        QTest::addColumn<QString>("display");
        QTest::newRow("suggested check") << ctrlAltY << Caps{"Ctrl", "Alt", "Y"} << "Ctrl+Alt+Y";
        QTest::newRow("translate") << ctrlShiftD << Caps{"Ctrl", "Shift", "D"} << "Ctrl+Shift+D";
        // The modifiers are given here in another order than the caps come out in, so the order
        // belongs to ShortcutText and not to the caller.
        QTest::newRow("all four in fixed order") << QKeyCombination(super | shift | alt | ctrl, Qt::Key_K)
                                                 << Caps{"Ctrl", "Alt", "Shift", "Super", "K"} << "Ctrl+Alt+Shift+Super+K";
        QTest::newRow("super") << QKeyCombination(super, Qt::Key_Space) << Caps{"Super", "Space"} << "Super+Space";
        QTest::newRow("function key alone") << QKeyCombination(Qt::Key_F5) << Caps{"F5"} << "F5";
        QTest::newRow("named key") << QKeyCombination(ctrl, Qt::Key_Delete) << Caps{"Ctrl", "Del"} << "Ctrl+Del";
        // In the display text the second plus is the key itself. Splitting that text at "+" would
        // lose it, which is why the caps come as a list of their own.
        QTest::newRow("plus key") << QKeyCombination(ctrl, Qt::Key_Plus) << Caps{"Ctrl", "+"} << "Ctrl++";
        QTest::newRow("digit") << QKeyCombination(alt, Qt::Key_1) << Caps{"Alt", "1"} << "Alt+1";
        // Without a key the caps still end in an empty one, but the display text gets no trailing
        // plus.
        QTest::newRow("modifiers only") << QKeyCombination(ctrl | alt, Qt::Key(0)) << Caps{"Ctrl", "Alt", ""}
                                        << "Ctrl+Alt";
    }
    void keycapsAndDisplay()
    {
        QFETCH(QKeyCombination, combination);
        QFETCH(Caps, caps);
        QFETCH(QString, display);
        QCOMPARE(ShortcutText::keycaps(combination), caps);
        QCOMPARE(ShortcutText::display(combination), display);
    }

    void keyEventsBecomeCombinations()
    {
        // Keypad and layout-group flags are dropped; Shift+Tab arrives as Backtab.
        QCOMPARE(ShortcutText::fromKeyEvent(Qt::Key_Y, int(ctrl | alt | Qt::KeypadModifier | Qt::GroupSwitchModifier)),
                 ctrlAltY);
        QCOMPARE(ShortcutText::fromKeyEvent(Qt::Key_Backtab, int(ctrl | shift)), QKeyCombination(ctrl | shift, Qt::Key_Tab));
        QVERIFY(ShortcutText::isModifierKey(Qt::Key_Control));
        QVERIFY(ShortcutText::isModifierKey(Qt::Key_Super_L));
        QVERIFY(!ShortcutText::isModifierKey(Qt::Key_Y));
    }

    // One key press while recording the check shortcut, with translate holding Ctrl+Shift+D
    // and another application holding Ctrl+Alt+T.
    void recordingAKeyPress_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("stillRecording");
        QTest::addColumn<QString>("stored"); // the settings value afterwards; "-" when never written
        QTest::addColumn<QString>("message");
        QTest::newRow("stored") << int(Qt::Key_Y) << int(ctrl | alt) << false << "Ctrl+Alt+Y" << "";
        // The stored text uses Qt's portable key name, so it reads "Meta+J" where the display
        // would read "Super+J".
        QTest::newRow("super and a key") << int(Qt::Key_J) << int(super) << false << "Meta+J" << "";
        // A function key may stand alone; the letter in the next row may not.
        QTest::newRow("function key alone") << int(Qt::Key_F9) << 0 << false << "F9" << "";
        QTest::newRow("plain letter refused") << int(Qt::Key_Y) << 0 << true << "-"
                                              << "Add Ctrl, Alt or Super to the key.";
        QTest::newRow("shift alone refused") << int(Qt::Key_Y) << int(shift) << true << "-"
                                             << "Add Ctrl, Alt or Super to the key.";
        QTest::newRow("taken by another application")
            << int(Qt::Key_T) << int(ctrl | alt) << true << "-"
            << "Ctrl+Alt+T is taken by another application. Press another combination.";
        // This test sets no translate shortcut itself: Ctrl+Shift+D is what that name already has
        // in a new fixture. The refusal has its own message, apart from the one for other
        // applications.
        QTest::newRow("the translate shortcut") << int(Qt::Key_D) << int(ctrl | shift) << true << "-"
                                                << "Ctrl+Shift+D is already a Quendix shortcut.";
        // Pressing Ctrl on the way to a combination arrives as a key event too. It is taken
        // without a message, and recording goes on.
        QTest::newRow("a modifier on its own waits") << int(Qt::Key_Control) << int(ctrl) << true << "-" << "";
        QTest::newRow("escape stops") << int(Qt::Key_Escape) << 0 << false << "-" << "";
        // Clearing writes to the settings instead of leaving them untouched, so these rows do not
        // expect "-", and reported fires for them.
        QTest::newRow("backspace clears") << int(Qt::Key_Backspace) << 0 << false << "" << "";
        QTest::newRow("delete clears") << int(Qt::Key_Delete) << 0 << false << "" << "";
    }
    void recordingAKeyPress()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, stillRecording);
        QFETCH(QString, stored);
        QFETCH(QString, message);

        FirstRunFixture f;
        // The set holds plain integers, so the combination goes in through toCombined, with key
        // and modifiers in one number.
        f.grabber.taken.insert(QKeyCombination(ctrl | alt, Qt::Key_T).toCombined());
        ShortcutRecorderModel recorder(ShortcutName::checkText, f.shortcuts, f.grabber);
        QSignalSpy reported(&recorder, &ShortcutRecorderModel::reported);
        // False tells the caller that the key was not used. Once recording has started, handleKey
        // returns true in all these rows, for refused keys and Escape as well.
        QVERIFY(!recorder.handleKey(Qt::Key_Y, int(ctrl | alt))); // not recording: not ours
        recorder.startRecording();
        QCOMPARE(recorder.displayText(), QStringLiteral("Press a shortcut"));
        QVERIFY(recorder.handleKey(key, modifiers));
        QCOMPARE(recorder.recording(), stillRecording);
        QCOMPARE(recorder.message(), message);
        const QString settingsKey = GlobalShortcuts::settingsKey(ShortcutName::checkText);
        // contains is asked first, so that a key that was never written shows up as "-" and cannot
        // be mistaken for a cleared one.
        QCOMPARE(f.defaults->contains(settingsKey) ? f.stored(settingsKey).toString() : QStringLiteral("-"), stored);
        // One report for a stored or cleared shortcut, none for a refusal, a lone modifier or
        // Escape.
        QCOMPARE(reported.count(), stored == QStringLiteral("-") ? 0 : 1);
        // The probe of a free combination is let go again.
        QVERIFY(f.grabber.grabbed.isEmpty());
    }

    void refusalsLeaveTheOldShortcutAndShowItAfterEscape()
    {
        FirstRunFixture f;
        f.shortcuts.setShortcut(ShortcutName::checkText, ctrlAltY);
        f.grabber.taken.insert(QKeyCombination(ctrl | alt, Qt::Key_T).toCombined());
        ShortcutRecorderModel recorder(ShortcutName::checkText, f.shortcuts, f.grabber);
        QCOMPARE(recorder.keycaps(), (Caps{"Ctrl", "Alt", "Y"}));
        recorder.startRecording();
        // While recording, this model hides the old caps although the old shortcut is still
        // stored.
        QVERIFY(recorder.keycaps().isEmpty());
        recorder.handleKey(Qt::Key_T, int(ctrl | alt));
        QVERIFY(!recorder.message().isEmpty());
        // Escape has two effects here: it drops the refusal's message and lets the old shortcut
        // show again.
        recorder.handleKey(Qt::Key_Escape, 0);
        QVERIFY(recorder.message().isEmpty());
        QCOMPARE(recorder.displayText(), QStringLiteral("Ctrl+Alt+Y"));
        QCOMPARE(f.shortcuts.shortcut(ShortcutName::checkText), std::optional(ctrlAltY));
    }

    void theProgramsGrabsAreLetGoWhileRecording()
    {
        FirstRunFixture f;
        f.shortcuts.setShortcut(ShortcutName::checkText, ctrlAltY);
        // A combination is grabbed for a name that has a handler, so both names get one; otherwise
        // there would be no grabs to let go.
        for (const QString &name : {ShortcutName::checkText, ShortcutName::translateText})
            f.shortcuts.onKeyDown(name, [] {});
        QVERIFY(f.shortcuts.isRegistered(ShortcutName::translateText));
        {
            // The inner block ends the recorder's life while its second recording is still
            // running, just as closing the window would.
            ShortcutRecorderModel recorder(ShortcutName::checkText, f.shortcuts, f.grabber);
            recorder.startRecording();
            // Their keys must reach the window, not the handlers.
            QVERIFY(f.grabber.grabbed.isEmpty());
            // Recording the combination the name had before works: nobody else holds it.
            recorder.handleKey(Qt::Key_Y, int(ctrl | alt));
            // One accepted key ends the recording and brings back both names' grabs, not just that
            // of the recorded name.
            QVERIFY(!recorder.recording());
            QVERIFY(f.shortcuts.isRegistered(ShortcutName::checkText));
            QVERIFY(f.shortcuts.isRegistered(ShortcutName::translateText));

            // Left unfinished on purpose: the end of the block has to do the giving back.
            recorder.startRecording();
            QVERIFY(!f.shortcuts.isRegistered(ShortcutName::translateText));
        }
        // A window closed while recording gives the grabs back.
        QVERIFY(f.shortcuts.isRegistered(ShortcutName::checkText));
        QVERIFY(f.shortcuts.isRegistered(ShortcutName::translateText));
    }

    void clearingWithTheCross()
    {
        FirstRunFixture f;
        f.shortcuts.setShortcut(ShortcutName::checkText, ctrlAltY);
        ShortcutRecorderModel recorder(ShortcutName::checkText, f.shortcuts, f.grabber);
        QSignalSpy reported(&recorder, &ShortcutRecorderModel::reported);
        // Clearing needs no recording to be under way.
        recorder.clear();
        QVERIFY(!recorder.hasShortcut());
        QCOMPARE(recorder.displayText(), QStringLiteral("Record Shortcut"));
        QCOMPARE(reported.count(), 1);
        // The spy keeps each emission as a list of QVariants, so this is the first argument of the
        // first report. nullopt tells the receiver that the shortcut is gone.
        QCOMPARE(reported.first().first().value<std::optional<QKeyCombination>>(), std::nullopt);
    }
};

// The settings control: caps, "Record"/"Change", the suggestion, and recording.
class ShortcutCapsRecorderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void atRest_data()
    {
        QTest::addColumn<QString>("binding"); // empty: none stored
        QTest::addColumn<Caps>("caps");
        QTest::addColumn<QString>("recordButton");
        QTest::addColumn<bool>("suggestion");
        QTest::newRow("no binding") << "" << Caps{} << "Record" << true;
        QTest::newRow("the suggestion") << "Ctrl+Alt+Y" << Caps{"Ctrl", "Alt", "Y"} << "Change" << false;
        // The suggestion is hidden when the whole combination matches. Sharing the Y is not
        // enough, so Ctrl+Shift+Y still offers Ctrl+Alt+Y.
        QTest::newRow("same key, other modifiers") << "Ctrl+Shift+Y" << Caps{"Ctrl", "Shift", "Y"} << "Change" << true;
        QTest::newRow("another key") << "Ctrl+Alt+U" << Caps{"Ctrl", "Alt", "U"} << "Change" << true;
    }
    void atRest()
    {
        QFETCH(QString, binding);
        QFETCH(Caps, caps);
        QFETCH(QString, recordButton);
        QFETCH(bool, suggestion);
        FirstRunFixture f;
        // fromString gives a key sequence and [0] takes its first combination. An empty sequence
        // has none, hence the check.
        if (!binding.isEmpty())
            f.shortcuts.setShortcut(ShortcutName::checkText, QKeySequence::fromString(binding)[0]);
        ShortcutCapsRecorderModel control(ShortcutName::checkText, suggestedCheckShortcut, f.shortcuts, f.grabber);
        QVERIFY(!control.recording());
        QCOMPARE(control.hasShortcut(), !binding.isEmpty());
        QCOMPARE(control.keycaps(), caps);
        QCOMPARE(control.notSetText(), QStringLiteral("Not set"));
        QCOMPARE(control.recordButtonText(), recordButton);
        QCOMPARE(control.suggestionVisible(), suggestion);
        // The text is there in every row, also where the suggestion is hidden; visibility is a
        // separate property.
        QCOMPARE(control.suggestionText(), QStringLiteral("Use Ctrl+Alt+Y"));
    }

    void theSuggestionIsStoredAndItsButtonGoes()
    {
        FirstRunFixture f;
        ShortcutCapsRecorderModel control(ShortcutName::checkText, suggestedCheckShortcut, f.shortcuts, f.grabber);
        // Stores straight away, without passing through recording.
        control.useSuggestion();
        QCOMPARE(f.stored(GlobalShortcuts::settingsKey(ShortcutName::checkText)).toString(), QStringLiteral("Ctrl+Alt+Y"));
        QCOMPARE(control.keycaps(), (Caps{"Ctrl", "Alt", "Y"}));
        // The binding now equals the suggestion, so there is nothing left to offer.
        QVERIFY(!control.suggestionVisible());
        QCOMPARE(control.recordButtonText(), QStringLiteral("Change"));
    }

    void aSuggestionAnotherApplicationHoldsIsRefused()
    {
        FirstRunFixture f;
        f.grabber.taken.insert(suggestedCheckShortcut.toCombined());
        ShortcutCapsRecorderModel control(ShortcutName::checkText, suggestedCheckShortcut, f.shortcuts, f.grabber);
        control.useSuggestion();
        QVERIFY(!control.hasShortcut());
        // A refused suggestion stays on offer, so the user can try it again once the other
        // application lets go.
        QVERIFY(control.suggestionVisible());
        QCOMPARE(control.message(), QStringLiteral("Ctrl+Alt+Y is taken by another application. Press another combination."));
        QVERIFY(!f.defaults->contains(GlobalShortcuts::settingsKey(ShortcutName::checkText)));
        // The refusal asks for another combination but does not start recording by itself.
        QVERIFY(!control.recorder()->recording());
    }

    void theSuggestionMayReplaceTheNamesOwnGrab()
    {
        // The program holds the name's current combination; storing the suggestion over it
        // (or storing the same one again) is not refused by our own grab.
        FirstRunFixture f;
        // The handler below makes the program grab this very combination. A probe for a free
        // combination would then hit that grab unless store lets go of it first.
        f.shortcuts.setShortcut(ShortcutName::checkText, suggestedCheckShortcut);
        f.shortcuts.onKeyDown(ShortcutName::checkText, [] {});
        QVERIFY(f.shortcuts.isRegistered(ShortcutName::checkText));
        ShortcutRecorderModel recorder(ShortcutName::checkText, f.shortcuts, f.grabber);
        QVERIFY(recorder.store(suggestedCheckShortcut));
        // The grab must be back after storing, or the shortcut would stay silent until something
        // registers it again.
        QVERIFY(f.shortcuts.isRegistered(ShortcutName::checkText));
        QCOMPARE(recorder.message(), QString());
    }

    void changeThenCancelKeepsTheBinding()
    {
        FirstRunFixture f;
        f.shortcuts.setShortcut(ShortcutName::translateText, ctrlShiftD);
        ShortcutCapsRecorderModel control(ShortcutName::translateText, ctrlShiftD, f.shortcuts, f.grabber);
        control.startRecording();
        QVERIFY(control.recording());
        // The control and the recorder inside it must agree on the state, here and again after
        // cancel.
        QVERIFY(control.recorder()->recording());
        control.cancel();
        QVERIFY(!control.recording());
        QVERIFY(!control.recorder()->recording());
        QCOMPARE(control.keycaps(), (Caps{"Ctrl", "Shift", "D"}));
        QCOMPARE(f.shortcuts.shortcut(ShortcutName::translateText), std::optional(ctrlShiftD));
    }

    void recordedKeysComeBackAsCaps_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<Caps>("caps");
        QTest::newRow("recorded") << int(Qt::Key_U) << int(ctrl | alt) << false << Caps{"Ctrl", "Alt", "U"};
        QTest::newRow("cleared") << int(Qt::Key_Backspace) << 0 << false << Caps{};
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << false << Caps{"Ctrl", "Alt", "Y"};
        // A plain U is refused, so recording goes on, and this control keeps showing the old caps.
        // ShortcutRecorderModel's own keycaps are empty while it records.
        QTest::newRow("refused") << int(Qt::Key_U) << 0 << true << Caps{"Ctrl", "Alt", "Y"};
    }
    void recordedKeysComeBackAsCaps()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, recording);
        QFETCH(Caps, caps);
        FirstRunFixture f;
        f.shortcuts.setShortcut(ShortcutName::checkText, ctrlAltY);
        ShortcutCapsRecorderModel control(ShortcutName::checkText, suggestedCheckShortcut, f.shortcuts, f.grabber);
        // As with the plain recorder, a key before startRecording is declined and must not change
        // the binding.
        QVERIFY(!control.handleKey(key, modifiers));
        control.startRecording();
        QVERIFY(control.handleKey(key, modifiers));
        QCOMPARE(control.recording(), recording);
        QCOMPARE(control.keycaps(), caps);
        // The button's text depends on there being a binding, so it says "Change" even during the
        // refused row's open recording.
        QCOMPARE(control.recordButtonText(), caps.isEmpty() ? QStringLiteral("Record") : QStringLiteral("Change"));
    }
};

// Both classes of this file are registered one by one, while a single moc include serves the two.
FEXLO_TEST(ShortcutRecorderTest)
FEXLO_TEST(ShortcutCapsRecorderTest)
#include "ShortcutRecorderTest.moc"
