/*
 * Lists the words of two texts as same, added or removed tokens, using a table of longest common
 * subsequences. The table is filled from the ends of both texts, then walked from their starts to
 * choose each token, and line breaks are placed last.
 */
#pragma once

// The first word difference, with its full (n + 1) x (m + 1) table: quadratic in time and
// memory, kept only as the reference that tests and fuzzers hold the fast one against.
#include "core/text/WordDiff.h"

#include <algorithm>
#include <vector>

namespace QuadraticWordDiff {

inline QList<WordDiff::Token> diff(const QString &text, const QString &corrected)
{
    using WordDiff::Kind;
    const QStringList a = WordDiff::words(text);
    const QStringList b = WordDiff::words(corrected);
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    QStringList na;
    QStringList nb;
    for (const QString &word : a)
        na.append(WordDiff::comparable(word));
    for (const QString &word : b)
        nb.append(WordDiff::comparable(word));

    // The extra row and column stand for an exhausted text and stay 0, so reading i + 1 or j + 1
    // needs no bounds check.
    const size_t width = static_cast<size_t>(m) + 1;
    std::vector<qint32> table((static_cast<size_t>(n) + 1) * width, 0);
    const auto lcs = [&](qsizetype i, qsizetype j) -> qint32 & {
        return table[static_cast<size_t>(i) * width + static_cast<size_t>(j)];
    };
    // Goes backwards because each cell reads its neighbours at i + 1 and j + 1. For "a b" against
    // "b", lcs(1, 0) becomes 1 and lcs(0, 0) takes it over.
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j)
            lcs(i, j) = na[i] == nb[j] ? lcs(i + 1, j + 1) + 1 : std::max(lcs(i + 1, j), lcs(i, j + 1));
    }

    QList<WordDiff::Token> tokens;
    const auto append = [&](Kind kind, const QString &word) {
        tokens.append(WordDiff::Token{tokens.size(), kind, word});
    };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < n && j < m) {
        if (na[i] == nb[j]) {
            // Words are matched by their comparable form, so the spelling shown is that of the
            // corrected text.
            append(Kind::same, b[j]);
            ++i;
            ++j;
        } else if (lcs(i + 1, j) < lcs(i, j + 1)) {
            append(Kind::added, b[j]);
            ++j;
        } else {
            // A tie also lands here, so a replaced word shows its removal first: "x" to "y" gives
            // removed x, then added y.
            append(Kind::removed, a[i]);
            ++i;
        }
    }
    for (; i < n; ++i)
        append(Kind::removed, a[i]);
    for (; j < m; ++j)
        append(Kind::added, b[j]);
    WordDiff::placeLineBreaks(tokens, text, corrected);
    return tokens;
}

} // namespace QuadraticWordDiff
