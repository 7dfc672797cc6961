#pragma once

#include "core/text/WordDiff.h"

#include <QList>
#include <QString>

// Where a long text shown in the result view is cut into pieces that are laid out one
// at a time, each in its own text item: after a whole paragraph once a piece holds
// `size` characters, else after a sentence once it holds twice as many, else after any
// word once it holds three times as many (a cut inside a paragraph shows as a line
// break). A word longer than `size` (a pasted blob, a long address) is cut into parts of
// at most `size` characters at cluster boundaries, and each part after its first starts a
// piece: one word laid out whole takes time that grows with the square of its length.
// Every piece holds at least one word or part of one.
namespace TextPieces {

constexpr qsizetype size = 500;

// Takes a text word by word and says where a new piece starts.
class Cutter
{
public:
    explicit Cutter(qsizetype size = TextPieces::size)
        : m_size(size)
    {
    }
    // The next word, its length, whether a line break stands before it, and whether the
    // word before it ended a sentence; true when this word starts a new piece (never the
    // first word).
    bool startsPiece(qsizetype length, bool newLine, bool afterSentence);
    // The next part of a long word, after its first: it starts a new piece.
    bool startsPart(qsizetype length);

private:
    qsizetype m_size;
    qsizetype m_filled = 0;
};

// Where the parts of a word after its first start (none for a word of at most `size`).
QList<qsizetype> partStarts(QStringView word, qsizetype size = TextPieces::size);

// The pieces of a word difference, each a run of tokens (none without tokens). A long
// word's parts are tokens of its kind; a piece's first token stands one line break
// fewer from the piece before, as the cut between them stands for that break.
QList<QList<WordDiff::Token>> tokenPieces(const QList<WordDiff::Token> &tokens, qsizetype size = TextPieces::size);

// The pieces of a plain text as [start, end) ranges that together cover it but for the
// one line break that each cut at a line break stands for (the first of the
// breaks before the piece's first word).
struct Range
{
    qsizetype start = 0;
    qsizetype end = 0;
    bool operator==(const Range &) const = default;
};
QList<Range> ranges(const QString &text, qsizetype size = TextPieces::size);

// A word ends a sentence (its last character other than a closing quote or bracket is
// a full stop, question or exclamation mark).
bool endsSentence(QStringView word);

} // namespace TextPieces
