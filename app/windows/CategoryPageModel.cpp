/*
 * Turns one mistake category into the texts, bar values and example rows that QML shows, and sends
 * the user's feedback on an example. update() copies the category, works out what depends on the
 * period and emits changed; examples() joins those stored parts with the current confirmations at
 * each read. Feedback runs as a coroutine that puts a confirmation under the example's key, waits,
 * and takes it away again, emitting changed both times.
 */
#include "app/windows/CategoryPageModel.h"

#include "app/ui/Theme.h"
#include "app/windows/DiffLine.h"
#include "app/windows/ProfileFigures.h"
#include "app/windows/ProfilePageInputs.h"
#include "core/system/Clock.h"
#include "core/text/RuleCatalog.h"

#include <algorithm>

namespace {

// What identifies an example across updates of the page.
QString exampleKey(const MistakeSample &sample)
{
    // The separator keeps the fields apart: without it, wrong "a" with fix "bc" and wrong "ab"
    // with fix "c" would give the same key. Samples alike in all five fields share a key, and so a
    // confirmation.
    return QStringList{sample.runID.value_or(QString()), sample.original, sample.wrong, sample.fix,
                       sample.date.toString(Qt::ISODateWithMs)}
        .join(QChar(0x1F));
}

} // namespace

// Both are kept by reference, so `routes` and `clock` must outlive the page.
CategoryPageModel::CategoryPageModel(const ProfileRoutes &routes, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_routes(routes)
    , m_clock(clock)
{
}

void CategoryPageModel::update(const MistakeProfile::Category &category, const ProfilePageInputs &inputs)
{
    m_category = category;
    m_now = inputs.now;
    const qint64 window = inputs.profile.windowDays;
    m_title = RuleCatalog::label(category.key, inputs.explainIn);
    m_trend = ProfileFigures::trendSentence(category.count, category.previousCount, window);
    // max_element on an empty list gives the end iterator, which must not be read, hence the 0.
    // Counts of 0, 2 and 4 become the fractions 0, 0.5 and 1; when every day is 0, the check below
    // avoids a division by zero.
    const qint64 tallest = category.daily.isEmpty() ? 0 : *std::max_element(category.daily.cbegin(), category.daily.cend());
    m_bars.clear();
    for (qint64 count : category.daily) {
        m_bars.append(QVariantMap{
            {QStringLiteral("count"), count},
            {QStringLiteral("fraction"), tallest > 0 ? double(count) / double(tallest) : 0.0},
            {QStringLiteral("filled"), count > 0},
        });
    }
    m_firstAxisLabel = ProfileFigures::categoryAxisLabel(0, window);
    // An empty day list would give the index -1, so it is held at 0.
    m_lastAxisLabel = ProfileFigures::categoryAxisLabel(std::max<qsizetype>(category.daily.size() - 1, 0), window);
    m_chartName = ProfileFigures::counted(category.count, QLatin1StringView("mistake"), QLatin1StringView("mistakes"))
                  + QStringLiteral(" in %1 days").arg(window);
    m_htmlExamples.clear();
    // Built in the order of the examples, because examples() pairs the two lists by index.
    for (const MistakeSample &sample : category.examples)
        m_htmlExamples.append(DiffLine::make(sample.wrong, sample.fix, sample.original).html(Theme::instance()->secondary()));
    Q_EMIT changed();
}

QVariantList CategoryPageModel::examples() const
{
    QVariantList rows;
    for (qsizetype index = 0; index < m_category.examples.size(); ++index) {
        const MistakeSample &sample = m_category.examples.at(index);
        rows.append(QVariantMap{
            {QStringLiteral("html"), m_htmlExamples.value(index)},
            {QStringLiteral("detail"), ProfileFigures::exampleDetail(sample, m_now)},
            {QStringLiteral("confirmation"), m_confirmations.value(exampleKey(sample))},
            {QStringLiteral("canSendFeedback"), sample.runID.has_value() && bool(m_routes.sendFeedback)},
        });
    }
    return rows;
}

QVariantList CategoryPageModel::feedbackChoices() const
{
    QVariantList choices;
    if (!m_routes.sendFeedback)
        return choices;
    for (FeedbackVerdict verdict : FeedbackVerdict::userChoices()) {
        choices.append(QVariantMap{
            {QStringLiteral("verdict"), verdict.rawValue()},
            {QStringLiteral("title"), verdict.title()},
            {QStringLiteral("glyph"), verdict.symbol()},
        });
    }
    return choices;
}

void CategoryPageModel::sendFeedback(int example, const QString &verdict)
{
    const std::optional<FeedbackVerdict> picked = FeedbackVerdict::fromRawValue(verdict);
    // Index and verdict come from QML; an index out of range or an unknown verdict is ignored.
    if (example < 0 || example >= m_category.examples.size() || !picked || !m_routes.sendFeedback)
        return;
    const MistakeSample &sample = m_category.examples.at(example);
    if (!sample.runID)
        return;
    confirm(this, m_routes, &m_clock, exampleKey(sample), *sample.runID, *picked);
}

// Static, with its arguments taken by value, because the page may be destroyed while the coroutine
// waits; the QPointer is then null and is tested after each wait. The clock is a bare pointer and
// must outlive the sleep.
QCoro::Task<void> CategoryPageModel::confirm(QPointer<CategoryPageModel> page, ProfileRoutes routes, Clock *clock,
                                             QString key, QString runID, FeedbackVerdict verdict)
{
    auto sending = routes.sendFeedback(runID, verdict);
    const FeedbackOutcome outcome = co_await std::move(sending);
    if (!page)
        co_return;
    page->setConfirmation(key, ProfileFigures::feedbackConfirmation(outcome));
    // A cancelled sleep only ends the wait early: the confirmation is then removed at once.
    try {
        auto pause = clock->sleep(confirmationTime, {});
        co_await std::move(pause);
    } catch (const OperationCancelled &) {
    }
    if (page)
        page->setConfirmation(key, std::nullopt);
}

void CategoryPageModel::setConfirmation(const QString &key, const std::optional<QString> &text)
{
    if (text)
        m_confirmations.insert(key, *text);
    else
        m_confirmations.remove(key);
    Q_EMIT changed();
}
