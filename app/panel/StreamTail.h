#pragma once

#include <QString>

// What the streaming view shows of an answer that grows piece by piece, and how that
// changed since the last look. The view appends each new piece instead of setting the
// whole text again, and it lays out at most 2 × `keep` characters: past that, the
// shown text starts again at the last `keep` characters (cut after a white space near
// there), behind an ellipsis. Each character is laid out a bounded number of times,
// however long the answer grows.
class StreamTail
{
public:
    static constexpr qsizetype defaultKeep = 2000;
    // Put before a shown text that starts inside the answer.
    static constexpr QChar elision{0x2026};

    explicit StreamTail(qsizetype keep = defaultKeep);

    struct Change
    {
        enum class Kind { none, append, replace };
        Kind kind = Kind::none;
        // The appended piece, or the whole new shown text.
        QString text;
    };
    // Takes the answer as it now stands (empty: nothing streams) and says how the shown
    // text changed: an answer that grew at its end appends; anything else replaces.
    Change follow(const QString &streamed);

    const QString &shown() const { return m_shown; }

private:
    Change replaceWith(const QString &streamed);
    // Where a shown text of `streamed` starts so that about `m_keep` characters follow.
    qsizetype cutFor(const QString &streamed) const;

    qsizetype m_keep;
    // The answer's offset where the shown text starts, and its length at the last look.
    qsizetype m_start = 0;
    qsizetype m_end = 0;
    QString m_shown;
};
