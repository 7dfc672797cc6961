/*
 * Splits a text inline or on a worker, with both paths ending in finish(), which keeps only the
 * newest text's result.
 */
#include "app/session/InputSplit.h"

#include "core/system/OffThread.h"

InputSplit::InputSplit(QObject *parent)
    : QObject(parent)
{
}

void InputSplit::compute(const QString &text)
{
    // m_started lets a first empty text through, though it equals the initial m_text.
    if (m_started && text == m_text)
        return;
    m_started = true;
    const quint64 generation = ++m_generation;
    m_text = text;
    m_split.reset();
    if (text.size() <= inlineChars) {
        finish(generation, LanguageDetector::detect(text));
        return;
    }
    runOffThread(
        this, [text] { return LanguageDetector::detect(text); },
        [generation](InputSplit &split, LanguageDetector::Split result) { split.finish(generation, std::move(result)); });
}

void InputSplit::finish(quint64 generation, LanguageDetector::Split split)
{
    // Once a second text has raised m_generation to 2, the first one's late result, carrying 1,
    // stops here.
    if (generation != m_generation)
        return;
    m_split = std::move(split);
    Q_EMIT ready();
}
