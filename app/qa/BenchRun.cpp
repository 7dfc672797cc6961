/*
 * Runs the bench cases one after another in a single coroutine on the application's model. bench()
 * refreshes the router, stops early without consent or a live client, and otherwise collects a
 * table row per case and the log lines of the runs, from which the report is made once at the end.
 * The cases share the model's session, so they can't overlap.
 */
#include "app/qa/BenchRun.h"

#include "app/qa/PipelineBench.h"
#include "app/qa/QAOutput.h"
#include "app/qa/QATasks.h"
#include "app/services/APIRouter.h"
#include "app/services/Preferences.h"
#include "app/shell/AppModel.h"
#include "core/client/LiveAPIClient.h"

#include <QPointer>

namespace BenchRun {
namespace {

// Takes its arguments by value because it outlives runBench(). The model may go during a wait, so
// it is tested after each one.
QCoro::Task<void> bench(QPointer<AppModel> model, QStringList caseSpecs, QString audioDir, int runs,
                        QString outputPath)
{
    auto refreshing = model->router().refresh();
    co_await std::move(refreshing);
    if (!model)
        co_return;
    // The bench times the service itself: only a live client that passed its probe will do.
    std::shared_ptr<LiveAPIClient> client = std::dynamic_pointer_cast<LiveAPIClient>(model->router().live());
    if (model->prefs().aiConsentVersion() < 1 || !client) {
        QAOutput::printOut(unreachableLine + QLatin1Char('\n'));
        QATasks::endApplication(0);
        co_return;
    }

    const QList<PipelineBench::Case> cases = PipelineBench::loadBenchCases(caseSpecs, audioDir);
    QStringList lines;
    QStringList rows;
    std::function<void(const QString &)> log = [&lines](const QString &line) { PipelineBench::benchLog(line, lines); };
    for (const PipelineBench::Case &benchCase : cases) {
        // The shared pointer in this frame keeps the client alive even if the router lets go of it
        // meanwhile.
        auto running = PipelineBench::run(benchCase, runs, *client, model->session(), log, *model->services().clock);
        const QList<PhaseRun> results = co_await std::move(running);
        if (!model)
            co_return;
        rows.append(PipelineBench::row(benchCase, results));
    }
    const QString text = PipelineBench::report(rows, lines);
    QAOutput::printOut(text);
    QAOutput::writeReport(outputPath, text);
    QATasks::endApplication(0);
}

} // namespace

void runBench(AppModel &model, QStringList caseSpecs, QString audioDir, int runs, QString outputPath)
{
    // A negative count becomes 0, which gives rows without runs. The dropped task goes on by
    // itself.
    bench(&model, std::move(caseSpecs), std::move(audioDir), std::max(0, runs), std::move(outputPath));
}

} // namespace BenchRun
