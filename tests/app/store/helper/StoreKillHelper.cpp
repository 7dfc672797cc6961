// A child process that a test kills while it works on a store file.
//   store_kill_helper STORE
//     records checks one after another until it is killed; after each committed check
//     it prints "committed <n>".
//   store_kill_helper erase STORE SETTINGS
//     prints "erasing", erases the local data with the settings file SETTINGS, prints
//     "erased" (or "refused") and then waits to be killed without writing anything more,
//     as the program would with the settings' later write still ahead.
//   store_kill_helper takeout STORE SETTINGS
//     prints "taking out", takes the mistake "I goed" -> "I went" out of the drill as
//     the panel's save key does, prints "taken out" and waits to be killed.
#include "app/services/Preferences.h"
#include "app/store/DrillMembership.h"
#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

int recordUntilKilled(ModelContext &context)
{
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
    for (qint64 n = 1;; ++n) {
        const Mistake mistake(QStringLiteral("wrong %1").arg(n % 37), QStringLiteral("fix"), QStringLiteral("grammar"),
                              QString(), QString());
        const Chunk chunk(QStringLiteral("phrase %1").arg(n % 11), QString(), QString(), QString());
        const CorrectionResult result(CorrectionResult::Status::ok, InputMode::check, QStringLiteral("fixed %1").arg(n),
                                      mistake, chunk, {}, std::nullopt);
        recordCheck(QStringLiteral("check %1").arg(n), result, QStringLiteral("Helper"), std::nullopt, false,
                    std::nullopt, std::nullopt, true, start.addSecs(n), context, Calendar(QTimeZone::utc()));
        if (context.hasChanges())
            return 4;
        std::printf("committed %lld\n", static_cast<long long>(n));
        std::fflush(stdout);
    }
}

int eraseUntilKilled(ModelContext &context, const QString &settingsPath)
{
    Preferences prefs(std::make_shared<QSettings>(settingsPath, QSettings::IniFormat), [] { return QStringList(); });
    say("erasing");
    say(eraseLocalData(prefs, context) ? "erased" : "refused");
    for (;;)
        QThread::sleep(1);
}

int takeOutUntilKilled(ModelContext &context, const QString &settingsPath)
{
    Preferences prefs(std::make_shared<QSettings>(settingsPath, QSettings::IniFormat), [] { return QStringList(); });
    const CorrectionResult result(CorrectionResult::Status::ok, InputMode::check, QStringLiteral("I went home."),
                                  Mistake(QStringLiteral("I goed"), QStringLiteral("I went"), QStringLiteral("other"),
                                          QString(), QString()),
                                  std::nullopt, {}, std::nullopt);
    StoredDrillRecord takenOut;
    say("taking out");
    toggleSavedToDrill(DrillAnswer{result, QStringLiteral("I goed home."), std::nullopt, false}, takenOut, prefs,
                       context, QDateTime::currentDateTimeUtc());
    say(takenOut.mistake ? "taken out" : "refused");
    for (;;)
        QThread::sleep(1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool erase = argc >= 4 && std::strcmp(argv[1], "erase") == 0;
    const bool takeOut = argc >= 4 && std::strcmp(argv[1], "takeout") == 0;
    if (argc < 2)
        return 2;
    QString error;
    auto container = ModelContainer::open(QString::fromLocal8Bit(argv[erase || takeOut ? 2 : 1]), &error);
    if (!container)
        return 3;
    if (erase)
        return eraseUntilKilled(container->mainContext(), QString::fromLocal8Bit(argv[3]));
    if (takeOut)
        return takeOutUntilKilled(container->mainContext(), QString::fromLocal8Bit(argv[3]));
    return recordUntilKilled(container->mainContext());
}
