#include "app/session/AnswerDiff.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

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
    // The answer comes back through the application object, which outlives every
    // session; the guard drops it when this object is gone.
    QPointer<AnswerDiff> self(this);
    QThreadPool::globalInstance()->start([self, generation, text, corrected, maxEdits] {
        std::optional<QList<WordDiff::Token>> tokens = WordDiff::diff(text, corrected, maxEdits);
        QCoreApplication *application = QCoreApplication::instance();
        if (!application)
            return; // the program is ending
        QMetaObject::invokeMethod(
            application,
            [self, generation, tokens = std::move(tokens)] {
                if (self)
                    self->finish(generation, tokens);
            },
            Qt::QueuedConnection);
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
