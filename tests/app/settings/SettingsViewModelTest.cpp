/*
 * Checks which settings pane is current and what may change it: the stored value, a choice made in
 * the window, a key press or the settings file being rewritten on disk. Most tests make a Frame,
 * put a value under SettingsViewModel::tabKey if the case needs one, then build the view model
 * with SettingsWindow::makeViewModel, without showing a window. A choice made in the model
 * outranks the stored value and is written back, so the next model opens on it. Pane models are
 * told apart by class name, which paneClass gives for each pane.
 */
#include "app/settings/AdvancedPaneModel.h"
#include "app/settings/GeneralPaneModel.h"
#include "app/settings/LearningPaneModel.h"
#include "app/settings/ProfilePaneModel.h"
#include "app/settings/SettingsViewModel.h"
#include "app/settings/SettingsWindow.h"
#include "app/services/APIRouter.h"
#include "core/BuildConfig.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/support/TestAPI.h"
#include "tests/support/TestRegistry.h"

#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace {

// The router is made from the base's prefs, which exist before the members and outlive them, so
// the router is gone before prefs is.
struct Frame : SettingsFixture
{
    std::unique_ptr<APIRouter> router;

    Frame()
    {
        APIRouter::Backends backends;
        backends.makeOffline = [] { return std::make_shared<TestAPI>(); };
        router = std::make_unique<APIRouter>(prefs, std::move(backends));
    }

    // The services are built around the router this Frame owns, so a model made from them must go
    // before the Frame. The tests declare the model after the Frame, which gives that order.
    SettingsWindow::Services services() { return windowServices(*router); }
};

// The names must equal the class names in the meta-objects, since QCOMPARE compares the two C
// strings by content. The switch has no default, so a compiler can warn when a new pane is added
// without a name; the empty string at the end stands for a value outside the enum and matches no
// class.
const char *paneClass(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return "GeneralPaneModel";
    case SettingsPane::learning:
        return "LearningPaneModel";
    case SettingsPane::profile:
        return "ProfilePaneModel";
    case SettingsPane::advanced:
        return "AdvancedPaneModel";
    }
    return "";
}

} // namespace

class SettingsViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void currentPane_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: the key is absent
        QTest::addColumn<int>("selection");   // -1: none chosen in this window
        QTest::addColumn<QString>("shown");
        QTest::newRow("absent") << QVariant() << -1 << "general";
        QTest::newRow("stored pane") << QVariant("advanced") << -1 << "advanced";
        // Names are matched with their case: Profile is not profile, so General is shown as for an
        // unknown name.
        QTest::newRow("capital first letter") << QVariant("Profile") << -1 << "general";
        QTest::newRow("no pane by that name") << QVariant("sounds") << -1 << "general";
        QTest::newRow("empty") << QVariant("") << -1 << "general";
        QTest::newRow("chosen beats stored") << QVariant("advanced") << int(SettingsPane::learning) << "learning";
    }
    void currentPane()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, selection);
        QFETCH(QString, shown);
        // -1 stands for no choice and becomes nullopt; values from 0 up are read as panes.
        const std::optional<SettingsPane> chosen =
            selection < 0 ? std::nullopt : std::optional(SettingsPane(selection));
        // An invalid QVariant turns into an empty string, so an absent key and an empty value
        // reach currentPane as the same input.
        QCOMPARE(SettingsPanes::rawValue(SettingsViewModel::currentPane(chosen, stored.toString())), shown);
    }

    void opensOnTheStoredPaneAndWritesNothingUntilChosen_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("title");
        QTest::newRow("absent") << QVariant() << "General";
        // Learning is the pane's title, not its stored name, so it counts as unknown.
        QTest::newRow("unknown") << QVariant("Learning") << "General";
        QTest::newRow("learning") << QVariant("learning") << "Learning";
        QTest::newRow("profile") << QVariant("profile") << "Profile";
    }
    void opensOnTheStoredPaneAndWritesNothingUntilChosen()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, title);
        Frame f;
        if (stored.isValid())
            f.standard->setValue(SettingsViewModel::tabKey, stored);
        auto model = SettingsWindow::makeViewModel(f.services());
        QCOMPARE(model->pageTitle(), title);
        QCOMPARE(model->paneModel()->metaObject()->className(), paneClass(model->current()));
        // An absent key reads back as an invalid QVariant, equal to the stored column of that row.
        // In the unknown row, Learning must still be there: falling back to General does not
        // overwrite it.
        QCOMPARE(f.standard->value(SettingsViewModel::tabKey), stored);
        // Only the current pane's row is selected.
        int selected = 0;
        for (const QVariant &row : model->panes()) {
            const QVariantMap map = row.toMap();
            if (map.value(QStringLiteral("selected")).toBool()) {
                ++selected;
                QCOMPARE(map.value(QStringLiteral("title")).toString(), title);
            }
        }
        // Without this count, a list with no selected row would pass the loop above unseen.
        QCOMPARE(selected, 1);
    }

    // Until a pane is chosen in the window, it shows the stored one, also after the
    // settings file changed on disk (another program, or the user in an editor, wrote it
    // anew); a pane chosen here stays.
    void followsTheFileUntilChosen_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: the key is absent
        QTest::addColumn<int>("chosen");      // -1: none chosen in this window
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("shown");
        QTest::newRow("absent, then learning") << QVariant() << -1 << "learning" << "learning";
        QTest::newRow("advanced, then profile") << QVariant("advanced") << -1 << "profile" << "profile";
        QTest::newRow("learning, then unknown") << QVariant("learning") << -1 << "sounds" << "general";
        // The choice of Advanced is itself stored; the file then says learning, and the window
        // stays on Advanced.
        QTest::newRow("chosen here, then learning") << QVariant() << int(SettingsPane::advanced) << "learning"
                                                    << "advanced";
    }
    void followsTheFileUntilChosen()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, chosen);
        QFETCH(QString, written);
        QFETCH(QString, shown);
        Frame f;
        if (stored.isValid())
            f.standard->setValue(SettingsViewModel::tabKey, stored);
        // QSettings writes to disk with a delay, so sync() puts the file in its starting state
        // before the model is made and before the file's time is read below.
        f.standard->sync();
        auto model = SettingsWindow::makeViewModel(f.services());
        if (chosen >= 0) {
            model->choose(SettingsPane(chosen));
            f.standard->sync();
        }
        // With a choice made, a window with none beside it tells when the change was seen.
        std::unique_ptr<SettingsViewModel> follower;
        if (chosen >= 0)
            follower = SettingsWindow::makeViewModel(f.services());
        // Written whole and put in place, as QSettings and editors do, and later than the
        // stored file: QSettings takes a file of the size and modification time (to the
        // millisecond) it last saw for unchanged, and one written in the same clock tick
        // as the choice above, at the same length, would never be read again.
        const QFileInfo before(f.standard->fileName());
        QSaveFile file(f.standard->fileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // In the INI format of QSettings, keys without a group stand under [General]; that header
        // has nothing to do with the General pane.
        file.write("[General]\nsettingsTab=" + written.toUtf8() + "\n");
        if (before.exists()) {
            // The bytes must be out of the buffer first, as a later write would set the
            // modification time again. The new time is one second past the old one.
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(before.lastModified().addSecs(1), QFileDevice::FileModificationTime));
        }
        QVERIFY(file.commit());
        // A model with a choice shows the same pane before and after the change, so comparing it
        // alone could pass before the file was read again. The follower moves from advanced to
        // learning when the change arrives, and processing events after that gives the model its
        // turn to move wrongly, which the checks below would catch.
        if (follower) {
            QTRY_COMPARE(QString::fromLatin1(follower->paneModel()->metaObject()->className()),
                         QString::fromLatin1(paneClass(SettingsViewModel::currentPane(std::nullopt, written))));
            QCoreApplication::processEvents();
        }
        // Retried, as the change arrives through the event loop. In the row that writes sounds, no
        // pane has that name, so the class waited for is GeneralPaneModel.
        QTRY_COMPARE(QString::fromLatin1(model->paneModel()->metaObject()->className()),
                     QString::fromLatin1(paneClass(SettingsPanes::fromRawValue(shown).value())));
        QCOMPARE(model->currentRaw(), shown);
        QCOMPARE(model->pageTitle(), SettingsPanes::title(model->current()));
    }

    void keysChooseAndTheChoiceIsRemembered_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << int(Qt::ControlModifier) << true << "general";
        QTest::newRow("Ctrl+2") << int(Qt::Key_2) << int(Qt::ControlModifier) << true << "learning";
        QTest::newRow("Ctrl+3") << int(Qt::Key_3) << int(Qt::ControlModifier) << true << "profile";
        QTest::newRow("Ctrl+4") << int(Qt::Key_4) << int(Qt::ControlModifier) << true << "advanced";
        // The keypad flag tells where the key sits and does not stop it from choosing; an added
        // Shift does, as the last row shows.
        QTest::newRow("Ctrl+4 on the keypad") << int(Qt::Key_4) << int(Qt::ControlModifier | Qt::KeypadModifier)
                                              << true << "advanced";
        QTest::newRow("Ctrl+5") << int(Qt::Key_5) << int(Qt::ControlModifier) << false << "";
        QTest::newRow("4 alone") << int(Qt::Key_4) << 0 << false << "";
        QTest::newRow("Alt+2") << int(Qt::Key_2) << int(Qt::AltModifier) << false << "";
        QTest::newRow("Ctrl+Shift+2") << int(Qt::Key_2) << int(Qt::ControlModifier | Qt::ShiftModifier) << false << "";
    }
    void keysChooseAndTheChoiceIsRemembered()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, used);
        QFETCH(QString, stored);
        Frame f;
        auto model = SettingsWindow::makeViewModel(f.services());
        QCOMPARE(model->handleKey(key, modifiers), used);
        // For an unused key the expected text is empty: an absent value reads as an empty string,
        // so nothing was stored.
        QCOMPARE(f.standard->value(SettingsViewModel::tabKey).toString(), stored);
        if (!used)
            return;
        QCOMPARE(model->currentRaw(), stored);
        // The next window opens on it.
        model.reset();
        // The first model is gone, so the new one can know the choice from the settings alone.
        auto reopened = SettingsWindow::makeViewModel(f.services());
        QCOMPARE(reopened->currentRaw(), stored);
    }

    // The window's keys reach the General pane's recorder while it records: a recorded
    // combination (even Ctrl+2) becomes the shortcut and chooses no pane.
    void keysReachTheRecorderWhileItRecords_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("caps");
        QTest::newRow("Ctrl+Alt+U") << int(Qt::Key_U) << QStringList{"Ctrl", "Alt", "U"};
        QTest::newRow("Ctrl+Alt+2") << int(Qt::Key_2) << QStringList{"Ctrl", "Alt", "2"};
    }
    void keysReachTheRecorderWhileItRecords()
    {
        QFETCH(int, key);
        QFETCH(QStringList, caps);
        Frame f;
        auto model = SettingsWindow::makeViewModel(f.services());
        model->choose(int(SettingsPane::general));
        auto *general = qobject_cast<GeneralPaneModel *>(model->paneModel());
        QVERIFY(general);
        general->checkRecorder()->startRecording();
        // True here means the recorder took the key. It stops recording after one combination, so
        // the Ctrl+2 sent below goes to the pane keys again.
        QVERIFY(model->handleKey(key, int(Qt::ControlModifier | Qt::AltModifier)));
        QCOMPARE(model->currentRaw(), QStringLiteral("general"));
        QVERIFY(!general->checkRecorder()->recording());
        QCOMPARE(general->checkRecorder()->keycaps(), caps);
        // Not recording: Ctrl+2 chooses the pane again.
        QVERIFY(model->handleKey(Qt::Key_2, int(Qt::ControlModifier)));
        QCOMPARE(model->currentRaw(), QStringLiteral("learning"));
    }

    void aChoiceInTheWindowIsNotMovedByTheStoredValue()
    {
        Frame f;
        auto model = SettingsWindow::makeViewModel(f.services());
        model->choose(int(SettingsPane::profile));
        // Written through the same QSettings object and after the choice: the model must keep its
        // own choice ahead of the newer stored value.
        f.standard->setValue(SettingsViewModel::tabKey, QStringLiteral("advanced"));
        QCOMPARE(model->current(), SettingsPane::profile);
    }

    void eachPaneIsMadeAfreshWhenItBecomesCurrent()
    {
        Frame f;
        auto model = SettingsWindow::makeViewModel(f.services());
        // A QPointer turns null when its object is deleted, which lets the last check see the
        // deletion without touching a dead object.
        QPointer<QObject> general = model->paneModel();
        model->choose(int(SettingsPane::general)); // already current: kept
        QCOMPARE(model->paneModel(), general.data());
        model->choose(int(SettingsPane::advanced));
        QCOMPARE(model->paneModel()->metaObject()->className(), "AdvancedPaneModel");
        model->choose(int(SettingsPane::general));
        // A replaced model that still waits for its deletion keeps its address, so the new one
        // cannot be given the same and the comparison is sound.
        QVERIFY(model->paneModel() != general.data());
        // deleteLater() posts a DeferredDelete event, and asking for that type by name runs it
        // here, without a return to the event loop. The null receiver takes in the events of each
        // object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!general); // the old one went after the view let go of it
    }

    void windowTextsAndVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("text");
        // An empty version falls back to v0.1; otherwise the text is a v before the version as
        // given.
        QTest::newRow("none") << "" << "v0.1";
        QTest::newRow("set") << "1.4.2" << "v1.4.2";
    }
    void windowTextsAndVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, text);
        QCOMPARE(SettingsViewModel::versionText(version), text);
        // The window shows the version the build was made as, never a fixed one.
        QCOMPARE(SettingsViewModel::versionText(), QStringLiteral("v" FEXLO_VERSION));
        QCOMPARE(SettingsViewModel::windowTitle(), QStringLiteral("Quendix Settings"));
        // The order is part of the check: Ctrl+1 to Ctrl+4 choose the panes in this same order.
        QStringList titles;
        for (SettingsPane pane : SettingsPanes::all())
            titles << SettingsPanes::title(pane);
        QCOMPARE(titles, QStringList({"General", "Learning", "Profile", "Advanced"}));
    }
};

FEXLO_TEST(SettingsViewModelTest)
#include "SettingsViewModelTest.moc"
