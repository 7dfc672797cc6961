/*
 * Derives each rewrite property on demand from the attached result model's run state, keeping no
 * copy of its own. scored() builds on active(), and the diff, score line and symbol build on
 * scored(), so they can dereference the state, result and score without further checks. One signal
 * serves them all.
 */
#include "app/panel/RetryViewModel.h"

RetryViewModel::RetryViewModel(QObject *parent)
    : QObject(parent)
{
}

void RetryViewModel::setResult(ResultViewModel *result)
{
    if (m_result == result)
        return;
    // Without this, the former result would keep triggering change signals here.
    if (m_result)
        disconnect(m_result, nullptr, this, nullptr);
    m_result = result;
    if (m_result)
        connect(m_result, &ResultViewModel::changed, this, &RetryViewModel::changed);
    Q_EMIT changed();
}

bool RetryViewModel::active() const
{
    const PanelRunState *run = state();
    return run && run->retrying && run->result;
}

bool RetryViewModel::scored() const
{
    return active() && state()->retryScore;
}

QString RetryViewModel::diffRichText() const
{
    if (!scored())
        return {};
    const CorrectionResult &result = *state()->result;
    const QString html = ResultViewModel::diffRichText(WordDiff::diff(state()->retryText, result.corrected),
                                                       ResultViewModel::highlightWords(result.mistake),
                                                       m_result->colors());
    // Rich text treats a newline as plain white space, so line breaks have to be explicit.
    return QString(html).replace(u'\n', QStringLiteral("<br>"));
}

QString RetryViewModel::scoreLine() const
{
    return scored() ? state()->retryScore->line() : QString();
}

bool RetryViewModel::perfect() const
{
    return scored() && state()->retryScore->isPerfect();
}

QString RetryViewModel::scoreSymbol() const
{
    if (!scored())
        return {};
    return perfect() ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.lefthalf.filled");
}
