#include "core/text/WordDiff.h"

#include "core/text/Unicode.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace WordDiff {

namespace {

// The words of a text and, for each, the line breaks between it and the word before (or
// the text's start). CR LF is one break.
struct LineWords
{
    QStringList words;
    QList<qint32> breaks;
};

LineWords lineWords(const QString &text)
{
    LineWords out;
    qint32 pending = 0;
    qsizetype start = -1;
    for (qsizetype k = 0; k <= text.size(); ++k) {
        const char16_t c = k < text.size() ? text[k].unicode() : u' ';
        const bool lineBreak = Unicode::isNewline(c);
        if (c != u' ' && !lineBreak) {
            if (start < 0)
                start = k;
            continue;
        }
        if (start >= 0) {
            out.words.append(text.sliced(start, k - start));
            out.breaks.append(pending);
            pending = 0;
            start = -1;
        }
        if (lineBreak && !(c == u'\n' && k > 0 && text[k - 1] == u'\r'))
            ++pending;
    }
    return out;
}

void placeBreaks(QList<Token> &tokens, const QList<qint32> &textBreaks, const QList<qint32> &correctedBreaks)
{
    qsizetype i = 0;
    qsizetype j = 0;
    // The first removed word of the current run that began a line of the user's text.
    qsizetype lineStartInRun = -1;
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        Token &token = tokens[t];
        token.breaksBefore = 0;
        if (token.kind == Kind::removed) {
            if (lineStartInRun < 0 && textBreaks.value(i) > 0)
                lineStartInRun = t;
            ++i;
            continue;
        }
        if (const qint32 breaks = correctedBreaks.value(j); breaks > 0)
            tokens[lineStartInRun >= 0 ? lineStartInRun : t].breaksBefore = breaks;
        lineStartInRun = -1;
        if (token.kind == Kind::same)
            ++i;
        ++j;
    }
}

} // namespace

QStringList words(const QString &text)
{
    return lineWords(text).words;
}

void placeLineBreaks(QList<Token> &tokens, const QString &text, const QString &corrected)
{
    placeBreaks(tokens, lineWords(text).breaks, lineWords(corrected).breaks);
}

QString comparable(const QString &word)
{
    return Unicode::nfc(Unicode::trimmed(Unicode::lowercased(word), &Unicode::isPunctuation));
}

namespace {

using Symbols = std::vector<qint32>;

// The words of both texts as small integers: equal numbers for matching words.
void symbolize(const QStringList &a, const QStringList &b, Symbols &sa, Symbols &sb)
{
    // A text repeats its words: each distinct spelling is brought to its comparable form
    // once, and the same spelling again is one look-up.
    QHash<QString, qint32> ids;
    QHash<QString, qint32> spellings;
    const auto id = [&ids, &spellings](const QString &word) {
        if (const auto known = spellings.constFind(word); known != spellings.constEnd())
            return *known;
        const QString key = comparable(word);
        auto found = ids.constFind(key);
        if (found == ids.constEnd())
            found = ids.insert(key, qint32(ids.size()));
        spellings.insert(word, *found);
        return *found;
    };
    sa.reserve(size_t(a.size()));
    sb.reserve(size_t(b.size()));
    for (const QString &word : a)
        sa.push_back(id(word));
    for (const QString &word : b)
        sb.push_back(id(word));
}

// How many edits (single removals or additions) separate each point (x, y) of the edit
// graph from its end (n, m), computed layer by layer from the end as in Myers' O(ND)
// algorithm. Layer d holds, for each diagonal k = x - y reachable with d edits, the
// smallest x whose distance to the end is at most d; along a diagonal the distance never
// grows towards the end, so "distance(x, y) <= d" is "x >= layer[d][k]".
// Every layer is kept up to a memory budget; past it, only every `m_stride`-th layer is
// kept and the others are recomputed a block at a time when asked for, which keeps
// memory near O(D * sqrt(D)) instead of O(D^2).
class RemainingEdits
{
public:
    RemainingEdits(const Symbols &a, const Symbols &b, qint64 maxEdits)
        : m_a(guarded(a, -1))
        , m_b(guarded(b, -2))
        , m_n(qint32(a.size()))
        , m_m(qint32(b.size()))
        , m_k0(m_n - m_m)
    {
        Layer layer = first();
        for (qint32 d = 0;; ++d) {
            if (d > 0)
                layer = next(m_keepAll ? m_all.back() : layer, d);
            if (m_keepAll) {
                m_keptCells += layer.size();
                if (m_keptCells <= maxKeptCells) {
                    m_all.push_back(std::move(layer));
                    if (reachesStart(m_all.back(), d)) {
                        m_total = d;
                        return;
                    }
                    if (d >= maxEdits)
                        return;
                    continue;
                }
                keepCheckpointsFrom(d);
            }
            // The layers since the last kept one are the block the walk asks for first.
            if (d % m_stride == 0) {
                m_checkpoints.emplace(d, layer);
                m_block.assign(1, layer);
                m_blockBase = d;
            } else if (m_blockBase >= 0) {
                m_block.push_back(layer);
            }
            // The stride follows the square root of the layers so far: as many kept
            // layers as layers recomputed at a time.
            if (qint64(d) >= 4 * qint64(m_stride) * m_stride) {
                m_stride *= 2;
                std::erase_if(m_checkpoints, [this](const auto &entry) { return entry.first % m_stride != 0; });
                if (m_blockBase % m_stride != 0) {
                    m_block.clear();
                    m_blockBase = -1;
                }
            }
            if (reachesStart(layer, d)) {
                m_total = d;
                return;
            }
            if (d >= maxEdits)
                return;
        }
    }

    // The number of edits from (0, 0) to the end; none when it exceeds the limit.
    std::optional<qint32> total() const { return m_total; }

    // Whether the distance from (x, y) to the end is at most d; d has the parity of the
    // point's distance.
    bool within(qint32 x, qint32 y, qint32 d)
    {
        if (d < 0)
            return false;
        const qint32 offset = (x - y) - (m_k0 - d);
        if (offset < 0 || offset > 2 * d || offset % 2 != 0)
            return false;
        return x >= layer(d)[size_t(offset / 2)];
    }

private:
    using Layer = std::vector<qint32>;

    static constexpr qint32 unreachable = std::numeric_limits<qint32>::max();

    static Symbols guarded(const Symbols &words, qint32 guard)
    {
        Symbols symbols;
        symbols.reserve(words.size() + 1);
        symbols.push_back(guard);
        symbols.insert(symbols.end(), words.cbegin(), words.cend());
        return symbols;
    }

    // Moves from (x, y) towards the start while the words match.
    // The x from which (x, y) is reached by matching words only, as far towards the start
    // as they go. The symbols carry a different guard before their first word.
    qint32 slid(qint32 x, qint32 y) const
    {
        const qint32 *a = m_a.data();
        const qint32 *b = m_b.data();
        while (a[x] == b[y]) {
            --x;
            --y;
        }
        return x;
    }

    Layer first() const { return Layer{slid(m_n, m_m)}; }

    // Layer d from layer d - 1: index t stands for diagonal k0 - d + 2t.
    Layer next(const Layer &previous, qint32 d) const
    {
        Layer layer;
        layer.reserve(size_t(d) + 1);
        const qint32 *before = previous.data();
        const qint32 low = m_k0 - d;
        for (qint32 t = 0; t <= d; ++t) {
            const qint32 k = low + 2 * t;
            qint32 best = unreachable;
            // One removal back from diagonal k + 1 (same t in the previous layer).
            if (t < d) {
                const qint32 x = before[t];
                if (x != unreachable && x >= 1)
                    best = x - 1;
            }
            // One addition back from diagonal k - 1.
            if (t > 0) {
                const qint32 x = before[t - 1];
                if (x != unreachable && x - k >= 0 && x < best)
                    best = x;
            }
            if (best != unreachable)
                best = slid(best, best - k);
            layer.push_back(best);
        }
        return layer;
    }

    bool reachesStart(const Layer &layer, qint32 d) const
    {
        const qint32 offset = 0 - (m_k0 - d);
        return offset >= 0 && offset <= 2 * d && offset % 2 == 0 && layer[size_t(offset / 2)] == 0;
    }

    // Over the budget at layer d: from the layers kept so far, only every stride-th stays,
    // and those since the last of them as the current block.
    void keepCheckpointsFrom(qint32 d)
    {
        while (qint64(d) >= 4 * qint64(m_stride) * m_stride)
            m_stride *= 2;
        const qint32 base = d - d % m_stride;
        for (qint32 e = 0; e < d; e += m_stride)
            m_checkpoints.emplace(e, std::move(m_all[size_t(e)]));
        m_block.clear();
        m_blockBase = -1;
        if (base < d) {
            m_block.push_back(m_checkpoints.at(base));
            for (qint32 e = base + 1; e < d; ++e)
                m_block.push_back(std::move(m_all[size_t(e)]));
            m_blockBase = base;
        }
        m_all.clear();
        m_all.shrink_to_fit();
        m_keepAll = false;
    }

    const Layer &layer(qint32 d)
    {
        if (m_keepAll)
            return m_all[size_t(d)];
        const qint32 base = d - d % m_stride;
        if (m_blockBase != base || m_block.empty()) {
            m_block.clear();
            m_block.push_back(m_checkpoints.at(base));
            const qint32 last = std::min(base + m_stride - 1, m_total.value_or(base));
            for (qint32 e = base + 1; e <= last; ++e)
                m_block.push_back(next(m_block.back(), e));
            m_blockBase = base;
        }
        return m_block[size_t(d - base)];
    }

    // The words of each text after a guard that matches nothing (index i + 1 holds word i).
    const Symbols m_a;
    const Symbols m_b;
    const qint32 m_n;
    const qint32 m_m;
    const qint32 m_k0;
    // Every layer is kept while they hold at most this many cells (32 MiB): the walk then
    // reads them instead of computing them again. 4,000 edits (20,000 words with one in
    // ten replaced) need 8 million.
    static constexpr size_t maxKeptCells = size_t(8) << 20;
    bool m_keepAll = true;
    size_t m_keptCells = 0;
    std::vector<Layer> m_all;
    qint32 m_stride = 16;
    std::optional<qint32> m_total;
    std::map<qint32, Layer> m_checkpoints;
    std::vector<Layer> m_block;
    qint32 m_blockBase = -1;
};

std::optional<QList<Token>> walk(const QString &text, const QString &corrected, qint64 maxEdits)
{
    const LineWords textWords = lineWords(text);
    const LineWords correctedWords = lineWords(corrected);
    const QStringList &a = textWords.words;
    const QStringList &b = correctedWords.words;
    Symbols sa;
    Symbols sb;
    symbolize(a, b, sa, sb);
    const qint32 n = qint32(sa.size());
    const qint32 m = qint32(sb.size());

    RemainingEdits remaining(sa, sb, maxEdits);
    const std::optional<qint32> total = remaining.total();
    if (!total)
        return std::nullopt;

    // From the start, a matching pair is always kept; otherwise the removal is taken
    // whenever it still lies on a shortest edit path, so on a tie it comes first.
    QList<Token> tokens;
    tokens.reserve(n + m);
    const auto append = [&](Kind kind, const QString &word) { tokens.append(Token{tokens.size(), kind, word}); };
    qint32 i = 0;
    qint32 j = 0;
    qint32 left = *total;
    while (i < n && j < m) {
        if (sa[size_t(i)] == sb[size_t(j)]) {
            append(Kind::same, b[j]);
            ++i;
            ++j;
        } else if (remaining.within(i + 1, j, left - 1)) {
            append(Kind::removed, a[i]);
            ++i;
            --left;
        } else {
            append(Kind::added, b[j]);
            ++j;
            --left;
        }
    }
    for (; i < n; ++i)
        append(Kind::removed, a[i]);
    for (; j < m; ++j)
        append(Kind::added, b[j]);
    placeBreaks(tokens, textWords.breaks, correctedWords.breaks);
    return tokens;
}

} // namespace


QList<Token> diff(const QString &text, const QString &corrected)
{
    return *walk(text, corrected, std::numeric_limits<qint64>::max());
}

std::optional<QList<Token>> diff(const QString &text, const QString &corrected, qint64 maxEdits)
{
    return walk(text, corrected, maxEdits);
}

} // namespace WordDiff
