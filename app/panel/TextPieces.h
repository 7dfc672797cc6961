#pragma once

#include "core/text/WordDiff.h"

#include <QList>
#include <QString>

// Where a long text shown in the result view is cut into pieces that are laid out one
// at a time, each in its own text item: after a whole paragraph once a piece holds
// `size` characters, else after a sentence once it holds twice as many, else after any
// word once it holds three times as many (a cut inside a paragraph shows as a line
// break). Every piece holds at least one word.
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

private:
    qsizetype m_size;
    qsizetype m_filled = 0;
};

// The first token of each piece of a word difference, 0 first (empty without tokens).
QList<qsizetype> tokenStarts(const QList<WordDiff::Token> &tokens, qsizetype size = TextPieces::size);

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
