#pragma once

#include "core/FexloCoreExport.h"
#include "core/speech/AlignedPhrase.h"
#include "core/speech/SpokenWord.h"

#include <QList>
#include <QString>

#include <optional>

// Puts phrases on a text for the listen view: the service's phrases where it gives them,
// else phrases cut locally; and finds the current phrase by time or position.
// Words whose offsets do not fit the text (outside it, ending before they start, or
// cutting a surrogate pair) are left out before anything cuts the text with them.
namespace PhraseAligner {

// The text's words with their positions and no times.
FEXLOCORE_EXPORT QList<SpokenWord> words(const QString &text);
// Phrases cut at punctuation, before a linking word and after six words.
FEXLOCORE_EXPORT QList<AlignedPhrase> chunk(const QString &text, const QList<SpokenWord> &words);
// The service's phrases on the text, in their order; those not found are left out.
FEXLOCORE_EXPORT QList<AlignedPhrase> place(const QList<ServerPhrase> &phrases, const QString &text, const QList<SpokenWord> &words);
// The phrase being spoken at `t` ms.
FEXLOCORE_EXPORT std::optional<qsizetype> index(qint64 t, const QList<AlignedPhrase> &phrases);
// The first phrase that overlaps `range` or contains its location.
FEXLOCORE_EXPORT std::optional<qsizetype> index(const TextRange &range, const QList<AlignedPhrase> &phrases);

} // namespace PhraseAligner
