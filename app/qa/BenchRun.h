#pragma once

#include <QString>
#include <QStringList>

class AppModel;

// "--bench": checks that the service can be used, runs every case through the bench,
// prints the report and writes it to `outputPath`, then ends the application. With the
// service out of reach it prints one line and writes nothing. Returns at once.
namespace BenchRun {

inline const QString reportFileName = QStringLiteral("fexlo-bench-linux.md");
inline const QString unreachableLine = QStringLiteral("bench: server not reachable");

void runBench(AppModel &model, QStringList caseSpecs, QString audioDir, int runs, QString outputPath);

} // namespace BenchRun
