// Records checks into the store file named on the command line, one after another,
// until it is killed. After each committed check it prints "committed <n>".
#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QString error;
    auto container = ModelContainer::open(QString::fromLocal8Bit(argv[1]), &error);
    if (!container)
        return 3;
    ModelContext &context = container->mainContext();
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
