#pragma once

#include "core/text/WordDiff.h"

#include <QObject>

// The word difference of one answer, computed once when the answer arrives: at once for
// short texts, on a worker thread for long ones, so that the event loop never waits on
// it. A difference with more removed and added words than the limit is not computed.
class AnswerDiff final : public QObject
{
    Q_OBJECT

public:
    enum class State { none, computing, ready, tooManyChanges };

    struct Limits
    {
        // Texts up to this many characters together are compared on the calling thread:
        // the work grows with the square of the changed words, so a few hundred words
        // written anew stay within a millisecond or two.
        qsizetype inlineChars = 2000;
        // About a second of work on a worker thread, and some tens of megabytes.
        qint64 maxEdits = 40000;
    };

    explicit AnswerDiff(Limits limits, QObject *parent = nullptr);
    explicit AnswerDiff(QObject *parent = nullptr);

    // Forgets the difference (and any result still being computed).
    void clear();
    // Starts the difference of a new answer; a computation still running is dropped.
    void compute(const QString &text, const QString &corrected);

    State state() const { return m_state; }
    // The tokens once `ready`; empty otherwise.
    QList<WordDiff::Token> tokens() const { return m_tokens; }

Q_SIGNALS:
    void changed();

private:
    void finish(quint64 generation, const std::optional<QList<WordDiff::Token>> &tokens);

    const Limits m_limits;
    quint64 m_generation = 0;
    State m_state = State::none;
    QList<WordDiff::Token> m_tokens;
};
