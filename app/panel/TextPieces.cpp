#include "app/panel/TextPieces.h"

namespace TextPieces {

bool Cutter::startsPiece(qsizetype length, bool newLine, bool afterSentence)
{
    const bool cut = m_filled > 0
        && ((newLine && m_filled >= m_size) || (afterSentence && m_filled >= 2 * m_size) || m_filled >= 3 * m_size);
    if (cut)
        m_filled = 0;
    m_filled += length + 1;
    return cut;
}

bool endsSentence(QStringView word)
{
    while (!word.isEmpty() && QStringView(u"\"')]”’»").contains(word.back()))
        word.chop(1);
    return !word.isEmpty() && QStringView(u".!?…").contains(word.back());
}

QList<qsizetype> tokenStarts(const QList<WordDiff::Token> &tokens, qsizetype size)
{
    QList<qsizetype> starts;
    Cutter cutter(size);
    bool afterSentence = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const WordDiff::Token &token = tokens.at(i);
        if (cutter.startsPiece(token.text.size(), token.breaksBefore > 0, afterSentence) || i == 0)
            starts.append(i);
        // A removed word is not read: the sentence ends where the shown text says.
        if (token.kind != WordDiff::Kind::removed)
            afterSentence = endsSentence(token.text);
    }
    return starts;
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
        if (word == text.size())
            break;
        qsizetype end = word;
        while (end < text.size() && text.at(end) != u' ' && text.at(end) != u'\n')
            ++end;
        if (cutter.startsPiece(end - word, firstBreak >= 0, afterSentence) && word > pieceStart) {
            // Cut at the first line break before the word (it stands between the pieces;
            // a second one starts the next piece with an empty line), else right before
            // the word.
            if (firstBreak >= 0) {
                pieces.append({pieceStart, firstBreak});
                pieceStart = firstBreak + 1;
            } else {
                pieces.append({pieceStart, word});
                pieceStart = word;
            }
        }
        afterSentence = endsSentence(QStringView(text).mid(word, end - word));
        at = end;
    }
    if (pieceStart < text.size() || pieces.isEmpty())
        pieces.append({pieceStart, text.size()});
    return pieces;
}

} // namespace TextPieces
