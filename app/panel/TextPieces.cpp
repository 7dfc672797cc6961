/*
 * Cuts long text into pieces to be laid out singly, for word differences (tokenPieces) and plain
 * text (ranges). Both walk word by word and use a Cutter, which counts what the current piece
 * holds and restarts at each cut; words longer than the limit are first split by partStarts(). The
 * Cutter must be told of every word and part in reading order, as its answer depends on the count
 * so far.
 */
#include "app/panel/TextPieces.h"

#include "core/text/Unicode.h"

namespace TextPieces {

bool Cutter::startsPiece(qsizetype length, bool newLine, bool afterSentence)
{
    // With a size of 500, a new line cuts from 500 on, a sentence end from 1000, any word from
    // 1500. The 1 added below stands for the separator after the word.
    const bool cut = m_filled > 0
        && ((newLine && m_filled >= m_size) || (afterSentence && m_filled >= 2 * m_size) || m_filled >= 3 * m_size);
    if (cut)
        m_filled = 0;
    m_filled += length + 1;
    return cut;
}

bool Cutter::startsPart(qsizetype length)
{
    const bool cut = m_filled > 0;
    m_filled = length;
    return cut;
}

bool endsSentence(QStringView word)
{
    // Closing marks are peeled off first, so done.”) is judged by its full stop.
    while (!word.isEmpty() && QStringView(u"\"')]”’»").contains(word.back()))
        word.chop(1);
    return !word.isEmpty() && QStringView(u".!?…").contains(word.back());
}

QList<qsizetype> partStarts(QStringView word, qsizetype size)
{
    QList<qsizetype> starts;
    qsizetype at = 0;
    while (word.size() - at > size) {
        // With a size of 500, 1200 plain letters give starts at 500 and 1000. Each boundary found
        // has to lie past the one before, or the loop would not end.
        at = Unicode::lastGraphemeBoundary(word, at, at + size);
        if (at >= word.size())
            break;
        starts.append(at);
    }
    return starts;
}

QList<QList<WordDiff::Token>> tokenPieces(const QList<WordDiff::Token> &tokens, qsizetype size)
{
    QList<QList<WordDiff::Token>> pieces;
    Cutter cutter(size);
    bool afterSentence = false;
    for (const WordDiff::Token &token : tokens) {
        const QList<qsizetype> parts = partStarts(token.text, size);
        for (qsizetype k = 0; k <= parts.size(); ++k) {
            const qsizetype start = k == 0 ? 0 : parts.at(k - 1);
            const qsizetype end = k < parts.size() ? parts.at(k) : token.text.size();
            WordDiff::Token part = token;
            if (!parts.isEmpty())
                part.text = token.text.sliced(start, end - start);
            // The line breaks stand before the first part only; repeating them would add breaks
            // inside the word.
            if (k > 0)
                part.breaksBefore = 0;
            const bool cut = k == 0 ? cutter.startsPiece(end - start, token.breaksBefore > 0, afterSentence)
                                    : cutter.startsPart(end - start);
            if (pieces.isEmpty() || cut) {
                // Two breaks before a later piece's first token become one, shown as an empty
                // line; the very first piece keeps all of its breaks.
                if (!pieces.isEmpty() && part.breaksBefore > 0)
                    --part.breaksBefore;
                pieces.append(QList<WordDiff::Token>{part});
            } else {
                pieces.last().append(part);
            }
        }
        // A removed word is not read: the sentence ends where the shown text says.
        if (token.kind != WordDiff::Kind::removed)
            afterSentence = endsSentence(token.text);
    }
    return pieces;
}

QList<Range> ranges(const QString &text, qsizetype size)
{
    QList<Range> pieces;
    Cutter cutter(size);
    qsizetype pieceStart = 0;
    bool afterSentence = false;
    qsizetype at = 0;
    while (at < text.size()) {
        // The white space before the next word: a line break in it starts a new line.
        qsizetype word = at;
        qsizetype firstBreak = -1;
        while (word < text.size() && (text.at(word) == u' ' || text.at(word) == u'\n')) {
            if (text.at(word) == u'\n' && firstBreak < 0)
                firstBreak = word;
            ++word;
        }
        // White space at the end starts no piece; it stays in the last range.
        if (word == text.size())
            break;
        qsizetype end = word;
        while (end < text.size() && text.at(end) != u' ' && text.at(end) != u'\n')
            ++end;
        const QList<qsizetype> parts = partStarts(QStringView(text).sliced(word, end - word), size);
        const qsizetype firstPartEnd = parts.isEmpty() ? end : word + parts.first();
        // startsPiece() has to stay first in the condition because it also counts the word.
        if (cutter.startsPiece(firstPartEnd - word, firstBreak >= 0, afterSentence) && word > pieceStart) {
            // Cut at the first line break before the word (it stands between the pieces;
            // a second one starts the next piece with an empty line), else right before
            // the word.
            if (firstBreak >= 0) {
                // With size 2 and a text of ab, two line breaks and cd, the ranges are [0, 2) and
                // [3, 6): offset 2 is in neither.
                pieces.append({pieceStart, firstBreak});
                pieceStart = firstBreak + 1;
            } else {
                pieces.append({pieceStart, word});
                pieceStart = word;
            }
        }
        for (qsizetype k = 0; k < parts.size(); ++k) {
            const qsizetype start = word + parts.at(k);
            const qsizetype partEnd = k + 1 < parts.size() ? word + parts.at(k + 1) : end;
            if (cutter.startsPart(partEnd - start)) {
                pieces.append({pieceStart, start});
                pieceStart = start;
            }
        }
        afterSentence = endsSentence(QStringView(text).mid(word, end - word));
        at = end;
    }
    // An empty text still gives one empty range.
    if (pieceStart < text.size() || pieces.isEmpty())
        pieces.append({pieceStart, text.size()});
    return pieces;
}

} // namespace TextPieces
