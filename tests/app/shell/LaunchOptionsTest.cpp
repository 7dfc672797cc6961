/*
 * Checks what the program makes of its command line and its settings, without starting it.
 * Argument lists go through options() into LaunchOptions, which reads the flags and their values,
 * and from there into LaunchPlan, which settles the mode and what gets started; the tables also
 * fix which flag wins when two are given. The later tests call AppDelegate's static functions on
 * real settings files. There a TempSettings has to exist before a settings domain is opened and
 * stay alive until the test ends.
 */
#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/LaunchOptions.h"
#include "tests/support/FileOpens.h"
#include "tests/support/ForeignFiles.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestRegistry.h"

// Table columns carry their values in a QVariant, for which these types are declared as metatypes.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(LaunchOptions::Settings)
Q_DECLARE_METATYPE(LaunchPlan::Mode)

namespace {
// Puts a program path first, as in a real argument list, where the flags begin at the second
// place. `testRun` is passed in and not detected, so that a row can try either case.
LaunchOptions options(const QStringList &arguments, bool testRun = false)
{
    return LaunchOptions(QStringList{QStringLiteral("/usr/bin/Fexlo")} + arguments, testRun);
}
} // namespace

// Qt Test pairs each slot `x` with the slot `x_data` where there is one: the table is filled
// first, then `x` runs once for each row.
class LaunchOptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rules behind the rows: test modes get scratch settings and a store in memory,
    // screenshots get settings of their own, and --in-memory changes the store alone. --demo keeps
    // the standard settings and the store on disk but drops the instance check, so it can run
    // beside a program already started.
    void settingsStoreAndInstanceCheck_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("testRun");
        QTest::addColumn<LaunchOptions::Settings>("settings");
        QTest::addColumn<bool>("inMemory");
        QTest::addColumn<bool>("singleInstance");
        using S = LaunchOptions::Settings;
        QTest::newRow("plain") << QStringList{} << false << S::standard << false << true;
        QTest::newRow("in memory") << QStringList{"--in-memory"} << false << S::standard << true << true;
        QTest::newRow("demo") << QStringList{"--demo", "I goed"} << false << S::standard << false << false;
        QTest::newRow("screenshots") << QStringList{"--screenshots", "/tmp/s"} << false << S::screenshots << true << false;
        // The flag is enough for the settings even with no folder after it, while
        // whereTheLaunchEnds expects the mode to fall back to ordinary.
        QTest::newRow("screenshots last") << QStringList{"--screenshots"} << false << S::screenshots << true << false;
        QTest::newRow("settings test") << QStringList{"--ui-test-settings"} << false << S::scratch << true << false;
        QTest::newRow("replace test") << QStringList{"--replace-test"} << false << S::scratch << true << false;
        QTest::newRow("measure") << QStringList{"--measure-panel"} << false << S::scratch << true << false;
        QTest::newRow("frames") << QStringList{"--panel-frames", "/tmp/f"} << false << S::scratch << true << false;
        QTest::newRow("bench") << QStringList{"--bench", "3"} << false << S::scratch << true << false;
        // The screenshots settings win over the scratch ones, although --bench comes first.
        QTest::newRow("screenshots before bench") << QStringList{"--bench", "--screenshots", "/x"} << false << S::screenshots << true << false;
        // Without any flag, a test run still has to keep away from the user's own settings and
        // store.
        QTest::newRow("test run") << QStringList{} << true << S::scratch << true << false;
        // Flags match as whole arguments and in exact case. Neither of these two counts, so the
        // result is that of the plain row.
        QTest::newRow("a flag with a value glued on") << QStringList{"--bench=3", "--IN-MEMORY"} << false << S::standard << false << true;
        // Unknown arguments are passed over, not refused.
        QTest::newRow("unknown arguments") << QStringList{"-psn_0_1234", "whatever"} << false << S::standard << false << true;
    }
    void settingsStoreAndInstanceCheck()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, testRun);
        QFETCH(LaunchOptions::Settings, settings);
        QFETCH(bool, inMemory);
        QFETCH(bool, singleInstance);
        const LaunchOptions launch = options(arguments, testRun);
        QCOMPARE(launch.settings(), settings);
        QCOMPARE(launch.storeInMemory(), inMemory);
        // Comes from the plan and not from the options, so each row also covers the step from one
        // to the other.
        QCOMPARE(LaunchPlan::from(launch).checkSingleInstance, singleInstance);
    }

    // A launch has one mode, so rows with two flags fix the priority: a test run goes before
    // --demo, and settings only before --bench. --screenshots, --panel-frames and --demo need a
    // value; when it is missing the launch is ordinary, with shortcuts and model.
    void whereTheLaunchEnds_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("testRun");
        QTest::addColumn<LaunchPlan::Mode>("mode");
        QTest::addColumn<bool>("bindShortcuts");
        QTest::addColumn<bool>("startModel");
        using M = LaunchPlan::Mode;
        QTest::newRow("plain") << QStringList{} << false << M::ordinary << true << true;
        QTest::newRow("test run") << QStringList{"--demo", "x"} << true << M::testRun << false << false;
        QTest::newRow("settings only") << QStringList{"--ui-test-settings", "--bench"} << false << M::settingsOnly << false << false;
        QTest::newRow("screenshots") << QStringList{"--screenshots", "/tmp/s"} << false << M::screenshots << false << false;
        QTest::newRow("screenshots without folder") << QStringList{"--screenshots"} << false << M::ordinary << true << true;
        // Needs no value, unlike --screenshots: the number of runs has a default.
        QTest::newRow("bench") << QStringList{"--bench"} << false << M::bench << false << false;
        QTest::newRow("frames") << QStringList{"--panel-frames", "/tmp/f"} << false << M::panelFrames << false << false;
        QTest::newRow("frames without folder") << QStringList{"--panel-frames"} << false << M::ordinary << true << true;
        QTest::newRow("measure") << QStringList{"--measure-panel", "x"} << false << M::measurePanel << false << false;
        // Ordinary in its mode, yet without the shortcuts; the model still starts.
        QTest::newRow("replace test") << QStringList{"--replace-test"} << false << M::ordinary << false << true;
        // The other way round: the shortcuts are bound and the model stays off.
        QTest::newRow("demo") << QStringList{"--demo", "I goed"} << false << M::demo << true << false;
        QTest::newRow("demo without text") << QStringList{"--demo"} << false << M::ordinary << true << true;
        // Both flags take effect: --demo sets the mode, --replace-test keeps the shortcuts
        // unbound.
        QTest::newRow("demo under replace test") << QStringList{"--replace-test", "--demo", "x"} << false << M::demo << false << false;
    }
    void whereTheLaunchEnds()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, testRun);
        QFETCH(LaunchPlan::Mode, mode);
        QFETCH(bool, bindShortcuts);
        QFETCH(bool, startModel);
        const LaunchPlan plan = LaunchPlan::from(options(arguments, testRun));
        QCOMPARE(plan.mode, mode);
        QCOMPARE(plan.bindShortcuts, bindShortcuts);
        QCOMPARE(plan.startModel, startModel);
    }

    void values_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("benchRuns");
        QTest::addColumn<QStringList>("benchCases");
        QTest::addColumn<int>("measureCount");
        QTest::addColumn<QString>("openWindow");
        QTest::newRow("defaults") << QStringList{} << 10 << QStringList{"text"} << 10 << QString();
        QTest::newRow("counts") << QStringList{"--bench", "3", "--measure-panel", "25"} << 3 << QStringList{"text"} << 25 << QString();
        // What follows --bench is the next flag and not a number, so the count stays at 10, and
        // --bench-cases is still read as a flag with its own value.
        QTest::newRow("bench followed by its cases") << QStringList{"--bench", "--bench-cases", "a-en,b-tr"} << 10
                                                     << QStringList{"a-en", "b-tr"} << 10 << QString();
        // Empty pieces between the commas are dropped: ",,text,," leaves the single case "text".
        QTest::newRow("extra commas") << QStringList{"--bench-cases", ",,text,,"} << 10 << QStringList{"text"} << 10 << QString();
        // Nothing is rounded or trimmed: "2.5" does not become 2, nor " 4" become 4. Both counts
        // fall back to 10.
        QTest::newRow("not whole numbers") << QStringList{"--bench", "2.5", "--measure-panel", " 4"} << 10 << QStringList{"text"} << 10 << QString();
        // The first --open counts and the second is ignored.
        QTest::newRow("first occurrence") << QStringList{"--open", "settings", "--open", "drill"} << 10 << QStringList{"text"} << 10 << "settings";
        QTest::newRow("open last") << QStringList{"--open"} << 10 << QStringList{"text"} << 10 << QString();
    }
    void values()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, benchRuns);
        QFETCH(QStringList, benchCases);
        QFETCH(int, measureCount);
        QFETCH(QString, openWindow);
        const LaunchOptions launch = options(arguments);
        QCOMPARE(launch.benchRuns(), benchRuns);
        QCOMPARE(launch.benchCases(), benchCases);
        QCOMPARE(launch.measureCount(), measureCount);
        // After value_or a missing window and an empty name look the same, so an empty column
        // stands for either.
        QCOMPARE(LaunchPlan::from(launch).openWindow.value_or(QString()), openWindow);
        // No row asks for these two, so they have to be unset, which differs from holding an empty
        // string.
        QCOMPARE(launch.benchAudioDir(), std::optional<QString>());
        QCOMPARE(launch.qaOutput(), std::optional<QString>());
    }

    void hotkeyAfter_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::newRow("whole") << QStringList{"--hotkey-after", "3"} << std::optional<double>(3);
        QTest::newRow("decimal") << QStringList{"--hotkey-after", "1.5"} << std::optional<double>(1.5);
        QTest::newRow("missing") << QStringList{"--hotkey-after"} << std::optional<double>();
        QTest::newRow("not a number") << QStringList{"--hotkey-after", "soon"} << std::optional<double>();
        // Qt can parse "inf" as a number, so a successful parse is not enough: the value has to be
        // finite too.
        QTest::newRow("not finite") << QStringList{"--hotkey-after", "inf"} << std::optional<double>();
    }
    void hotkeyAfter()
    {
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<double>, seconds);
        // 3 and 1.5 are exact in binary, so plain equality works. An empty optional equals only
        // another empty one, so a fallback to 0 would fail here.
        QCOMPARE(options(arguments).hotkeyAfterSeconds(), seconds);
    }

    void legacySettingsAreCopiedOnce()
    {
        TempSettings scratch;
        {
            auto legacy = SettingsValues::openDomain(QStringLiteral("app.fexlo.mac"));
            legacy->setValue(QStringLiteral("level"), QStringLiteral("A2"));
            legacy->setValue(QStringLiteral("userID"), QStringLiteral("old-user"));
            // Written out and closed before the migration, which is given only the domain's name
            // and has to find the values on disk.
            legacy->sync();
        }
        auto standard = SettingsValues::openDomain(QStringLiteral("ai.tessolt.fexlo.mac"));
        // Set on both sides, so the migration has to choose: the value already present wins over
        // the legacy one.
        standard->setValue(QStringLiteral("userID"), QStringLiteral("kept"));
        AppDelegate::migrateLegacyDefaults(*standard, QStringLiteral("app.fexlo.mac"), QStringLiteral("ai.tessolt.fexlo.mac"));
        QCOMPARE(standard->value(QStringLiteral("level")).toString(), QStringLiteral("A2"));
        QCOMPARE(standard->value(QStringLiteral("userID")).toString(), QStringLiteral("kept"));
        QCOMPARE(standard->value(AppDelegate::migratedKey).toBool(), true);
        // Once the flag is set nothing is copied again.
        standard->remove(QStringLiteral("level"));
        // The legacy domain still holds `level`, so only the flag can keep it from being copied
        // back.
        AppDelegate::migrateLegacyDefaults(*standard, QStringLiteral("app.fexlo.mac"), QStringLiteral("ai.tessolt.fexlo.mac"));
        QVERIFY(!standard->contains(QStringLiteral("level")));
    }

    // The earlier edition's file is looked at before it is read: another user's file (a link
    // to one) is neither read nor copied.
    void aLegacyFileOfAnotherUserIsNotRead()
    {
        TempSettings scratch;
        const QString other = scratch.path() + QStringLiteral("/elsewhere.ini");
        {
            QSettings legacy(other, QSettings::IniFormat);
            legacy.setValue(QStringLiteral("level"), QStringLiteral("A2"));
        }
        // Changing a file's owner needs root, so an ordinary run is skipped here. The file is
        // given away only after its contents are written.
        if (!ForeignFiles::giveAway(other))
            QSKIP("giving a file to another user needs the superuser");
        // The link bears the legacy domain's file name but is this user's own. Only a look at the
        // file it points to can tell that the contents belong to someone else.
        QVERIFY(QFile::link(other, scratch.fileFor(QStringLiteral("app.fexlo.mac"))));
        // Set up after the test's own writes, so that the count covers only what follows.
        FileOpens opens(other);
        // If the watch had not started, a count of 0 would prove nothing.
        QVERIFY(opens.isWatching());
        auto standard = SettingsValues::openDomain(QStringLiteral("ai.tessolt.fexlo.mac"));
        AppDelegate::migrateLegacyDefaults(*standard, QStringLiteral("app.fexlo.mac"), QStringLiteral("ai.tessolt.fexlo.mac"));
        QCOMPARE(opens.count(), 0);
        // The flag is set all the same, so the file is not looked at again on the next start, and
        // no other key has come across.
        QCOMPARE(standard->allKeys(), QStringList{AppDelegate::migratedKey});
    }

    void missingLegacyDomainOnlySetsTheFlag()
    {
        TempSettings scratch;
        auto standard = SettingsValues::openDomain(QStringLiteral("ai.tessolt.fexlo.mac"));
        AppDelegate::migrateLegacyDefaults(*standard, QStringLiteral("app.fexlo.mac"), QStringLiteral("ai.tessolt.fexlo.mac"));
        QCOMPARE(standard->allKeys(), QStringList{AppDelegate::migratedKey});
        // Looking for the old settings must not leave a new file behind.
        QVERIFY(!QFile::exists(scratch.fileFor(QStringLiteral("app.fexlo.mac"))));
    }

    // Scratch settings are not all one file: screenshots and the replace test each have their own
    // domain, both apart from the standard one.
    void eachModeUsesItsSettingsDomain_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("scratch");
        QTest::newRow("standard") << QStringList{} << "ai.tessolt.fexlo.mac" << false;
        QTest::newRow("screenshots") << QStringList{"--screenshots", "/x"} << "app.fexlo.screenshots" << true;
        QTest::newRow("replace test") << QStringList{"--replace-test"} << "app.fexlo.qa" << true;
    }
    void eachModeUsesItsSettingsDomain()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, domain);
        QFETCH(bool, scratch);
        // Has to be there before makePreferences() opens a domain, or the real settings would be
        // used. The usual name `scratch` is taken by the column.
        TempSettings settings;
        const std::unique_ptr<Preferences> prefs = AppDelegate::makePreferences(options(arguments), nullptr);
        // Only the file's name is compared, because its folder is a temporary one: the plain row
        // expects "ai.tessolt.fexlo.mac.ini".
        QCOMPARE(QFileInfo(prefs->defaults().fileName()).fileName(), domain + QStringLiteral(".ini"));
        QCOMPARE(prefs->isScratch(), scratch);
    }
};

FEXLO_TEST(LaunchOptionsTest)
#include "LaunchOptionsTest.moc"
