#pragma once

#include "core/text/LanguageDetector.h"

#include <QObject>

#include <optional>

// The language split of the text being checked (its mode, and the English part of a
// mixed text), worked out once per text: at once for short texts, on a worker thread for
// long ones, so that a long selection never holds the event loop.
class InputSplit final : public QObject
{
    Q_OBJECT

public:
    // Texts up to this many characters are split on the calling thread (a few
    // milliseconds at most).
    static constexpr qsizetype inlineChars = 20000;

    explicit InputSplit(QObject *parent = nullptr);

    // Starts the split of a new text; a split still being worked out is dropped. The
    // same text again keeps what is known or being worked out.
    void compute(const QString &text);
    // The split of the latest text, once it is known.
    const std::optional<LanguageDetector::Split> &split() const { return m_split; }

Q_SIGNALS:
    // The latest text's split became known.
    void ready();

private:
    void finish(quint64 generation, LanguageDetector::Split split);

    quint64 m_generation = 0;
    bool m_started = false;
    QString m_text;
    std::optional<LanguageDetector::Split> m_split;
};
