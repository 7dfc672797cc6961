// Word boundaries and searching, for Unicode.h.
#include "core/text/Unicode.h"

#include <QTextBoundaryFinder>

#include <unicode/ucol.h>
#include <unicode/uchar.h>
#include <unicode/usearch.h>

#include <memory>

namespace {

// Searching runs through one helper that opens an ICU string search for a single call, tunes its
// collator and returns the first match as a UTF-16 range; the two public finders differ only in
// the collation strength they pass. Word ranges come from Qt's boundary finder instead, and
// folding works by decomposing, filtering and recomposing. Nothing is shared or kept between
// calls.
struct SearchCloser
{
    void operator()(UStringSearch *search) const { usearch_close(search); }
};

// The root collator at `strength` with normalization on: identical strength matches
// exactly canonical equivalents, primary strength also ignores case and accents.
std::optional<std::pair<qsizetype, qsizetype>> search(const QString &text, const QString &pattern, qsizetype from,
                                                      UCollationStrength strength)
{
    if (pattern.isEmpty() || from < 0 || from > text.size())
        return std::nullopt;
    if (text.isEmpty())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UStringSearch, SearchCloser> searcher(
        usearch_open(reinterpret_cast<const UChar *>(pattern.utf16()), int32_t(pattern.size()),
                     reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), "", nullptr, &status));
    if (U_FAILURE(status))
        return std::nullopt;
    // The collator belongs to the searcher, so it must not be closed here. Its new settings count
    // only after the reset, and the reset moves the search back to the start, so the offset has to
    // be set last.
    UCollator *collator = usearch_getCollator(searcher.get());
    ucol_setStrength(collator, strength);
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    usearch_reset(searcher.get());
    usearch_setOffset(searcher.get(), int32_t(from), &status);
    // ICU calls do nothing once `status` holds a failure, so this one check covers both the
    // attribute and the offset.
    if (U_FAILURE(status))
        return std::nullopt;
    const int32_t start = usearch_next(searcher.get(), &status);
    if (U_FAILURE(status) || start == USEARCH_DONE)
        return std::nullopt;
    // The matched length can differ from the pattern's: at primary strength "cafe" matches a
    // decomposed "café" as (0, 5).
    const int32_t length = usearch_getMatchedLength(searcher.get());
    return std::pair<qsizetype, qsizetype>(start, start + length);
}

} // namespace

namespace Unicode {

QList<std::pair<qsizetype, qsizetype>> wordRanges(const QString &text)
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype start = -1;
    qsizetype position = finder.position();
    while (position != -1) {
        const auto reasons = finder.boundaryReasons();
        // The end is handled before the start because one boundary can be both, where two words
        // touch. "Hi, you" gives (0, 2) and (4, 7).
        if (start >= 0 && reasons.testFlag(QTextBoundaryFinder::EndOfItem)) {
            ranges.append({start, position});
            start = -1;
        }
        if (reasons.testFlag(QTextBoundaryFinder::StartOfItem))
            start = position;
        position = finder.toNextBoundary();
    }
    return ranges;
}

std::optional<std::pair<qsizetype, qsizetype>> find(const QString &text, const QString &pattern, qsizetype from)
{
    return search(text, pattern, from, UCOL_IDENTICAL);
}

std::optional<std::pair<qsizetype, qsizetype>> findIgnoringCaseAndDiacritics(const QString &text, const QString &pattern, qsizetype from)
{
    return search(text, pattern, from, UCOL_PRIMARY);
}

QString foldedCaseAndDiacritics(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const char32_t c : decomposed.toUcs4()) {
        // Decomposition has split "É" into "E" and U+0301; the mark is dropped here and folding
        // leaves "e". Spacing marks stay.
        if (u_charType(UChar32(c)) == U_NON_SPACING_MARK)
            continue;
        kept.append(QString::fromUcs4(&c, 1));
    }
    return kept.toCaseFolded().normalized(QString::NormalizationForm_C);
}

} // namespace Unicode
