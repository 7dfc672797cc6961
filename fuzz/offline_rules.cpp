// Runs the offline client's rules on arbitrary text and compares the text with its
// offline correction word by word: nothing may crash, the difference must rebuild both
// texts, and on short texts it must equal the one of the full table.
#include "core/client/OfflineRules.h"
#include "core/text/WordDiff.h"
#include "tests/support/QuadraticWordDiff.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The words each side of a difference keeps: the corrected text's exactly, the user's by
// their comparable form (a `same` token carries the corrected spelling).
void checkRebuilds(const QString &text, const QString &corrected, const QList<WordDiff::Token> &tokens)
{
    QStringList fromCorrected;
    QStringList fromText;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const WordDiff::Token &token = tokens[k];
        if (token.id != k)
            std::abort();
        if (token.kind != WordDiff::Kind::removed)
            fromCorrected.append(token.text);
        if (token.kind != WordDiff::Kind::added)
            fromText.append(WordDiff::comparable(token.text));
    }
    if (fromCorrected != WordDiff::words(corrected))
        std::abort();
    QStringList expected;
    for (const QString &word : WordDiff::words(text))
        expected.append(WordDiff::comparable(word));
    if (fromText != expected)
        std::abort();
}

void compare(const QString &text, const QString &corrected)
{
    const QList<WordDiff::Token> tokens = WordDiff::diff(text, corrected);
    checkRebuilds(text, corrected, tokens);
    if (WordDiff::words(text).size() + WordDiff::words(corrected).size() <= 400
        && tokens != QuadraticWordDiff::diff(text, corrected))
        std::abort();
    // A limit at the number of edits gives the same tokens, one below gives none.
    qint64 edits = 0;
    for (const WordDiff::Token &token : tokens)
        edits += token.kind != WordDiff::Kind::same;
    const auto bounded = WordDiff::diff(text, corrected, edits);
    if (!bounded || *bounded != tokens)
        std::abort();
    if (edits > 0 && WordDiff::diff(text, corrected, edits - 1))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Up to the first NUL byte: the user's text; after it, a second text to compare with.
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(cut < 0 ? bytes : bytes.first(cut));
    const QString other = cut < 0 ? QString() : QString::fromUtf8(bytes.sliced(cut + 1));

    const CorrectionResult fixed = OfflineRules::rulePass(text);
    compare(text, fixed.corrected);
    const CorrectionResult said = OfflineRules::sayPass(text);
    compare(text, said.corrected);
    (void)OfflineRules::findPhrases(text);
    compare(text, other);
    return 0;
}
