/*
 * Keeps the word difference of the current answer and signals changed() as its state moves.
 * compute either finishes on the spot or hands the texts to a worker; both ways end in finish,
 * which stores the tokens if its generation number is still the latest. clear and compute raise
 * that number and so retire a result still on its way.
 */
#include "app/session/AnswerDiff.h"

#include "core/system/OffThread.h"

AnswerDiff::AnswerDiff(Limits limits, QObject *parent)
    : QObject(parent)
    , m_limits(limits)
{
}

AnswerDiff::AnswerDiff(QObject *parent)
    : AnswerDiff(Limits(), parent)
{
}

void AnswerDiff::clear()
{
    ++m_generation;
    // Clearing a difference that is already empty sends no signal.
    const bool had = m_state != State::none;
    m_state = State::none;
    m_tokens.clear();
    if (had)
        Q_EMIT changed();
}

void AnswerDiff::compute(const QString &text, const QString &corrected)
{
    const quint64 generation = ++m_generation;
    const qint64 maxEdits = m_limits.maxEdits;
    if (text.size() + corrected.size() <= m_limits.inlineChars) {
        finish(generation, WordDiff::diff(text, corrected, maxEdits));
        return;
    }
    m_state = State::computing;
    m_tokens.clear();
    Q_EMIT changed();
    // The texts are captured by value, since the worker may run longer than the caller's strings
    // live.
    runOffThread(
        this, [text, corrected, maxEdits] { return WordDiff::diff(text, corrected, maxEdits); },
        [generation](AnswerDiff &diff, const std::optional<QList<WordDiff::Token>> &tokens) {
            diff.finish(generation, tokens);
        });
}

void AnswerDiff::finish(quint64 generation, const std::optional<QList<WordDiff::Token>> &tokens)
{
    if (generation != m_generation)
        return;
    m_state = tokens ? State::ready : State::tooManyChanges;
    m_tokens = tokens.value_or(QList<WordDiff::Token>());
    Q_EMIT changed();
}
