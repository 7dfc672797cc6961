/*
 * Checks the state behind a status menu: a pause with an end time, the server's status, the
 * entries built from both, and the matching of key commands. StatusMenuItem::items takes the
 * pause, the status, the drill count and the current time and gives the entries in order; title
 * and commandKey then tell what an entry shows. The time is passed in and the tests use one fixed
 * moment, so the results do not depend on the machine's clock.
 */
#include "core/system/AppKeyCommand.h"
#include "core/system/PauseState.h"
#include "core/system/ServerStatus.h"
#include "core/system/StatusMenuItem.h"
#include "tests/support/TestRegistry.h"

#include <QTimeZone>

// addColumn and QFETCH carry values through Qt's metatype system. These declarations have to stand
// at global scope, outside the namespace below.
Q_DECLARE_METATYPE(StatusMenuItem)
Q_DECLARE_METATYPE(ServerStatus)
Q_DECLARE_METATYPE(std::optional<AppKeyCommand>)

namespace {

// The moment is 09:00 UTC, and rows add seconds to it, so expected times can be written out. UTC
// keeps the local zone and its clock changes out of the results.
const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());

// Handed to title as its formatter, so that titles are compared in one fixed format.
QString timeOfDay(const QDateTime &moment)
{
    return moment.toString("HH:mm");
}

} // namespace

class StatusMenuTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pauseState_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("until");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<std::optional<double>>("remaining");
        QTest::newRow("never paused") << std::optional<QDateTime>() << false << std::optional<double>();
        // The end itself no longer counts as paused: until must be later than now. The remaining
        // time is then empty, not 0.
        QTest::newRow("ends exactly now") << std::optional<QDateTime>(now) << false << std::optional<double>();
        QTest::newRow("ended a second ago") << std::optional<QDateTime>(now.addSecs(-1)) << false << std::optional<double>();
        QTest::newRow("90 seconds left") << std::optional<QDateTime>(now.addSecs(90)) << true << std::optional<double>(90);
        // Milliseconds count: 250 ms are 0.25 seconds and still a pause.
        QTest::newRow("a quarter second left") << std::optional<QDateTime>(now.addMSecs(250)) << true << std::optional<double>(0.25);
    }

    void pauseState()
    {
        QFETCH(std::optional<QDateTime>, until);
        QFETCH(bool, paused);
        QFETCH(std::optional<double>, remaining);
        const PauseState state(until);
        QCOMPARE(state.isPaused(now), paused);
        QCOMPARE(state.remaining(now), remaining);
        // The sixth entry follows the pause.
        const auto items = StatusMenuItem::items(state, ServerStatus::checking(), 0, now);
        // until is dereferenced only in the paused branch. In the first row it holds no value, and
        // reading it would be undefined behaviour.
        QCOMPARE(items.at(5), paused ? StatusMenuItem::resume(*until) : StatusMenuItem::pause());
    }

    void pauseOfTheDefaultLengthLastsAnHour()
    {
        const PauseState state = PauseState::pause(now, PauseState::defaultLength);
        // The default length is 3600 seconds, and at exactly that distance the pause is already
        // over.
        QCOMPARE(state.until, std::optional<QDateTime>(now.addSecs(3600)));
        QCOMPARE(state.remaining(now), std::optional<double>(3600));
        QVERIFY(!state.isPaused(now.addSecs(3600)));
        QCOMPARE(PauseState(), PauseState(std::nullopt));
    }

    void menuOrder()
    {
        const auto online = ServerStatus::online("api.example.test");
        QCOMPARE(StatusMenuItem::items(PauseState(), online, 3, now),
            QList<StatusMenuItem>({StatusMenuItem::checkText(), StatusMenuItem::sayIt(), StatusMenuItem::drill(3),
                StatusMenuItem::profile(), StatusMenuItem::separator(), StatusMenuItem::pause(),
                StatusMenuItem::settings(), StatusMenuItem::server(online), StatusMenuItem::separator(),
                StatusMenuItem::quit()}));
        // A pause swaps the entry at index 5 in place, so the menu keeps its ten entries and the
        // server stays at index 7.
        const auto paused = StatusMenuItem::items(PauseState(now.addSecs(90)), ServerStatus::offline(), 0, now);
        QCOMPARE(paused.size(), 10);
        QCOMPARE(paused.at(5), StatusMenuItem::resume(now.addSecs(90)));
        QCOMPARE(paused.at(7), StatusMenuItem::server(ServerStatus::offline()));
    }

    // menuOrder compares whole items. That proves the drill count, host and end time only if
    // equality looks at the payload as well as the kind.
    void payloadsTakePartInEquality()
    {
        QVERIFY(StatusMenuItem::drill(1) != StatusMenuItem::drill(2));
        QVERIFY(StatusMenuItem::server(ServerStatus::online("a")) != StatusMenuItem::server(ServerStatus::online("b")));
        QVERIFY(StatusMenuItem::server(ServerStatus::online("a")) == StatusMenuItem::server(ServerStatus::online("a")));
        QVERIFY(StatusMenuItem::resume(now) != StatusMenuItem::resume(now.addSecs(1)));
        QVERIFY(StatusMenuItem::pause() != StatusMenuItem::quit());
    }

    void titles_data()
    {
        QTest::addColumn<StatusMenuItem>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<QString>>("key");
        // A typed empty optional, because std::nullopt streamed directly would not match the
        // column's type.
        const std::optional<QString> none;
        QTest::newRow("drill, nothing due") << StatusMenuItem::drill(0) << "Today's Drill" << none;
        // The count appears from 1 upwards; 0 and negative numbers give the plain title.
        QTest::newRow("drill, negative count") << StatusMenuItem::drill(-2) << "Today's Drill" << none;
        QTest::newRow("drill, one due") << StatusMenuItem::drill(1) << "Today's Drill (1)" << none;
        QTest::newRow("drill, twelve due") << StatusMenuItem::drill(12) << "Today's Drill (12)" << none;
        // 09:00 plus 90 × 60 = 5400 seconds is 10:30.
        QTest::newRow("resume") << StatusMenuItem::resume(now.addSecs(90 * 60)) << "Resume Quendix (paused until 10:30)" << none;
        QTest::newRow("server checking") << StatusMenuItem::server(ServerStatus::checking()) << "Server: checking… — Check Again" << none;
        QTest::newRow("server online") << StatusMenuItem::server(ServerStatus::online("api.example.test"))
                                       << "Server: online · api.example.test — Check Again" << none;
        QTest::newRow("server offline") << StatusMenuItem::server(ServerStatus::offline()) << "Server: offline · local answers — Check Again" << none;
        QTest::newRow("check text") << StatusMenuItem::checkText() << "Check My English" << none;
        QTest::newRow("say it") << StatusMenuItem::sayIt() << "Say It in English…" << none;
        QTest::newRow("profile") << StatusMenuItem::profile() << "Mistake Profile" << none;
        QTest::newRow("pause") << StatusMenuItem::pause() << "Pause Quendix for 1 Hour" << none;
        QTest::newRow("settings") << StatusMenuItem::settings() << "Settings…" << std::optional<QString>(",");
        QTest::newRow("quit") << StatusMenuItem::quit() << "Quit Quendix" << std::optional<QString>("q");
        QTest::newRow("separator") << StatusMenuItem::separator() << "" << none;
    }

    void titles()
    {
        QFETCH(StatusMenuItem, item);
        QFETCH(QString, title);
        QFETCH(std::optional<QString>, key);
        QCOMPARE(item.title(timeOfDay), title);
        QCOMPARE(item.commandKey(), key);
    }

    // Health has three answers. While checking it is empty, which a caller must keep apart from
    // the false of offline.
    void serverHealth_data()
    {
        QTest::addColumn<ServerStatus>("status");
        QTest::addColumn<std::optional<bool>>("healthy");
        QTest::newRow("online") << ServerStatus::online("h") << std::optional<bool>(true);
        QTest::newRow("checking") << ServerStatus::checking() << std::optional<bool>();
        QTest::newRow("offline") << ServerStatus::offline() << std::optional<bool>(false);
    }

    void serverHealth()
    {
        QFETCH(ServerStatus, status);
        QFETCH(std::optional<bool>, healthy);
        QCOMPARE(status.isHealthy(), healthy);
    }

    // A match needs command without shift, option or control, and exactly one character. Anything
    // else gives an empty result, including an absent string.
    void keyCommands_data()
    {
        QTest::addColumn<std::optional<QString>>("characters");
        QTest::addColumn<bool>("command");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("option");
        QTest::addColumn<bool>("control");
        QTest::addColumn<std::optional<AppKeyCommand>>("result");
        using K = std::optional<AppKeyCommand>;
        using C = std::optional<QString>;
        QTest::newRow("cmd-q") << C("q") << true << false << false << false << K(AppKeyCommand::quit);
        // Upper case with the shift flag off has to match, so letter case is ignored and the flag
        // alone rules out a shifted combination.
        QTest::newRow("cmd-Q upper case") << C("Q") << true << false << false << false << K(AppKeyCommand::quit);
        QTest::newRow("cmd-w") << C("w") << true << false << false << false << K(AppKeyCommand::closeWindow);
        QTest::newRow("cmd-comma") << C(",") << true << false << false << false << K(AppKeyCommand::settings);
        QTest::newRow("cmd-shift-q") << C("q") << true << true << false << false << K();
        QTest::newRow("cmd-option-w") << C("w") << true << false << true << false << K();
        QTest::newRow("control-w") << C("w") << false << false << false << true << K();
        QTest::newRow("cmd-control-w") << C("w") << true << false << false << true << K();
        QTest::newRow("plain q") << C("q") << false << false << false << false << K();
        QTest::newRow("no characters") << C() << true << false << false << false << K();
        QTest::newRow("two characters") << C("qq") << true << false << false << false << K();
        QTest::newRow("another key") << C("t") << true << false << false << false << K();
    }

    void keyCommands()
    {
        QFETCH(std::optional<QString>, characters);
        QFETCH(bool, command);
        QFETCH(bool, shift);
        QFETCH(bool, option);
        QFETCH(bool, control);
        QFETCH(std::optional<AppKeyCommand>, result);
        // The four flags are all bool, so a swapped order would still compile. Keep it as command,
        // shift, option, control.
        QCOMPARE(AppKeyCommands::match(characters, command, shift, option, control), result);
    }
};

FEXLO_TEST(StatusMenuTest)
#include "StatusMenuTest.moc"
