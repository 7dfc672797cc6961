#include "app/panel/StreamTail.h"

#include "core/text/Unicode.h"

#include <QStringView>

namespace {
// How far past the plain cut a white space is looked for.
constexpr qsizetype wordReach = 64;
// How far before a cut inside a word its cluster boundary is judged from.
constexpr qsizetype clusterReach = 64;
} // namespace

StreamTail::StreamTail(qsizetype keep, qsizetype pieceSize)
    : m_keep(std::max<qsizetype>(keep, 1))
    , m_pieceSize(std::max<qsizetype>(pieceSize, 1))
{
}

StreamTail::Change StreamTail::follow(const QString &streamed)
{
    const qsizetype marker = m_start > 0 ? 1 : 0;
    const bool grew = streamed.size() >= m_end
        && QStringView(streamed).mid(m_start, m_end - m_start) == QStringView(m_shown).mid(marker);
    if (!grew)
        return replaceWith(streamed);
    if (streamed.size() == m_end)
        return {};
    if (streamed.size() - m_start > 2 * m_keep)
        return replaceWith(streamed);
    Change change{Change::Kind::append, streamed.mid(m_end)};
    m_shown += change.text;
    m_end = streamed.size();
    recut(m_pieces.isEmpty() ? 0 : m_pieces.last().start);
    return change;
}

StreamTail::Change StreamTail::replaceWith(const QString &streamed)
{
    m_start = streamed.size() > 2 * m_keep ? cutFor(streamed) : 0;
    m_end = streamed.size();
    m_shown = m_start > 0 ? QString(elision) + streamed.mid(m_start) : streamed;
    m_pieces.clear();
    recut(0);
    return {Change::Kind::replace, m_shown};
}

void StreamTail::recut(qsizetype from)
{
    while (!m_pieces.isEmpty() && m_pieces.last().start >= from)
        m_pieces.removeLast();
    if (from >= m_shown.size() && from > 0)
        return;
    // Cutting from a piece's start cuts the rest as cutting the whole text would: a cut
    // depends only on the words since the last one.
    for (TextPieces::Range piece : TextPieces::ranges(m_shown.sliced(from), m_pieceSize)) {
        piece.start += from;
        piece.end += from;
        m_pieces.append(piece);
    }
}

QStringList StreamTail::pieces() const
{
    QStringList pieces;
    if (m_shown.isEmpty())
        return pieces;
    pieces.reserve(m_pieces.size());
    for (const TextPieces::Range &piece : m_pieces)
        pieces.append(m_shown.sliced(piece.start, piece.end - piece.start));
    return pieces;
}

qsizetype StreamTail::cutFor(const QString &streamed) const
{
    qsizetype cut = streamed.size() - m_keep;
    const qsizetype reach = std::min(streamed.size() - 1, cut + wordReach);
    for (qsizetype at = cut; at < reach; ++at) {
        if (Unicode::isWhitespaceOrNewline(streamed.at(at).unicode()))
            return at + 1;
    }
    // Inside a long word: at the first cluster boundary from there, judged from a little
    // before the cut (no real cluster is that long).
    const qsizetype before = Unicode::lastGraphemeBoundary(streamed, std::max<qsizetype>(0, cut - clusterReach), cut);
    return before == cut ? cut : Unicode::lastGraphemeBoundary(streamed, before, before + 1);
}
