#pragma once

#include "app/panel/TextPieces.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the streaming view shows of an answer that grows piece by piece, and how that
// changed since the last look. The view appends each new piece instead of setting the
// whole text again, and it lays out at most 2 × `keep` characters: past that, the
// shown text starts again at the last `keep` characters (cut after a white space near
// there), behind an ellipsis. The shown text is held in pieces (TextPieces), each laid
// out in a text item of its own: as the answer grows only the last piece changes, so the
// cost of a new piece of the answer does not grow with what came before, and a long word
// is never laid out whole. Each character is laid out a bounded number of times, however
// long the answer grows.
class StreamTail
{
public:
    static constexpr qsizetype defaultKeep = 2000;
    // Put before a shown text that starts inside the answer.
    static constexpr QChar elision{0x2026};

    explicit StreamTail(qsizetype keep = defaultKeep, qsizetype pieceSize = TextPieces::size);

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
    // The shown text cut into pieces (none while it is empty); a piece followed by
    // another does not change again until the shown text is replaced.
    QStringList pieces() const;

private:
    Change replaceWith(const QString &streamed);
    // Cuts the shown text again from the start of its last piece (all of it: from 0).
    void recut(qsizetype from);
    // Where a shown text of `streamed` starts so that about `m_keep` characters follow.
    qsizetype cutFor(const QString &streamed) const;

    qsizetype m_keep;
    qsizetype m_pieceSize;
    // The answer's offset where the shown text starts, and its length at the last look.
    qsizetype m_start = 0;
    qsizetype m_end = 0;
    QString m_shown;
    QList<TextPieces::Range> m_pieces;
};
