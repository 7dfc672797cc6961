/*
 * Derives the texts, flags and rich text of the result view from one PanelRunState, a theme, the
 * meaning switch and a speech player that may be absent. The getters compute their values on every
 * read, so the signals decide what is read again: changed() for the plain values,
 * correctedRichTextChanged() for the marked text, spokenWordChanged() for the word being read
 * aloud. The marked text is pushed instead: its signal rebuilds the pieces and hands them to
 * m_pieces. The user's picks only go out as signals; what is shown follows when setState() brings
 * a new state.
 */
#include "app/panel/ResultViewModel.h"

#include "app/panel/TextPieces.h"
#include "app/speech/AlignedTextModel.h"
#include "app/ui/MarkedSpans.h"
#include "app/ui/Theme.h"
#include "core/client/Brand.h"
#include "core/text/NativeLanguage.h"
#include "core/text/RuleCatalog.h"
#include "core/text/Unicode.h"

#include <QLocale>
#include <QSet>
#include <QVariantMap>

namespace {

// The first `count` words of a text (cut at spaces, as the word difference cuts), and
// whether anything was left out. Reads only as far as it needs.
std::pair<QString, bool> leadingWords(const QString &text, qsizetype count)
{
    // A word is counted at its first character. With count 2, "a b c" reaches the third word at
    // index 4 and returns "a b" and true; "a b " has no third word and comes back unchanged with
    // false. A newline does not separate words here, so "a\nb" counts as one.
    qsizetype words = 0;
    bool inWord = false;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const bool space = text.at(at) == u' ';
        if (!space && !inWord && ++words > count)
            return {text.left(at).trimmed(), true};
        inWord = !space;
    }
    return {text, false};
}

} // namespace

ResultViewModel::ResultViewModel(Theme *theme, QObject *parent)
    : QObject(parent)
    , m_theme(theme)
{
    // The view lays the pieces out one a frame; unchanged pieces keep their layout.
    connect(this, &ResultViewModel::correctedRichTextChanged, this, [this] { m_pieces.show(correctedPieces()); });
    // The theme may be null; colors() then uses fixed colours. Otherwise a switch between light
    // and dark has to emit both signals, because colour values are written into the HTML of the
    // pieces and of didYouMeanRichText().
    if (m_theme) {
        connect(m_theme, &Theme::darkChanged, this, &ResultViewModel::changed);
        connect(m_theme, &Theme::darkChanged, this, &ResultViewModel::correctedRichTextChanged);
    }
}

void ResultViewModel::setState(const PanelRunState &state)
{
    // The state is stored before any signal goes out, since the slot that rebuilds the pieces
    // reads it at once. Nothing is compared: every call refreshes the view, including the spoken
    // word, whose place depends on the corrected text.
    m_state = state;
    Q_EMIT changed();
    Q_EMIT correctedRichTextChanged();
    Q_EMIT spokenWordChanged();
}

bool ResultViewModel::listenReadsTheFix() const
{
    // The player is shared and may be reading something else, so only equal text counts. A fix of
    // "Hello.\n" matches a player text of "Hello.", because the fix is trimmed before the
    // comparison.
    return m_state.result && m_listen && m_listen->text()
        && *m_listen->text() == Unicode::trimmedWhitespaceAndNewlines(m_state.result->corrected);
}

void ResultViewModel::setShowMeaning(bool show)
{
    if (m_showMeaning == show)
        return;
    // The corrected text does not depend on this switch, so its pieces are not rebuilt.
    m_showMeaning = show;
    Q_EMIT changed();
}

ResultViewModel::Colors ResultViewModel::colors() const
{
    if (!m_theme)
        return {Qt::black, Qt::gray, Qt::darkGreen, Qt::yellow, QColor(0xff, 0xcc, 0x00)};
    // The values returned below are positional and must keep the order of the fields in Colors.
    // The brand colour is copied so that the reduced alpha applies to the marker alone.
    QColor marker = m_theme->brand();
    marker.setAlphaF(0.45f);
    return {m_theme->primary(), m_theme->secondary(), m_theme->added(), marker, m_theme->yellow()};
}

QString ResultViewModel::offlineText()
{
    return QStringLiteral("Offline — this is a local answer, not the AI.");
}

QString ResultViewModel::header() const
{
    if (!m_state.result)
        return {};
    const CorrectionResult &result = *m_state.result;
    // Only the check mode goes on past the switch. There a mistake or at least one alternative
    // makes the text a suggestion; with neither, it is presented as the user's own message.
    switch (result.mode) {
    case InputMode::say:
        return QStringLiteral("Say it · you wrote in ") + NativeLanguage::current().englishName();
    case InputMode::mixed:
        return QStringLiteral("Suggestion · fixed toward what you meant");
    case InputMode::check:
        break;
    }
    return result.mistake || !result.didYouMean.isEmpty() ? QStringLiteral("Suggestion") : QStringLiteral("Your message");
}

QStringList ResultViewModel::highlightWords(const std::optional<Mistake> &mistake)
{
    if (!mistake)
        return {};
    // Split at plain spaces only; the words keep their punctuation.
    return Unicode::lowercased(mistake->fix).split(u' ', Qt::SkipEmptyParts);
}

QString ResultViewModel::diffRichText(const QList<WordDiff::Token> &tokens, const QStringList &highlight,
                                      const Colors &colors)
{
    // diffRichText() looks up every added token here, so the list is turned into a set once per
    // call.
    const QSet<QString> marked(highlight.begin(), highlight.end());
    // One object serves the whole token list, since struck and underlined words are each to get a
    // colour of their own.
    MarkedSpans spans;
    QString html;
    bool first = true;
    // A removed "go", an added "went" and an unchanged "home" give a struck go, a space, a
    // coloured went, a space and a plain home. A token with breaksBefore 2 gets two newlines and
    // no space; they stay newlines here, and correctedPieces() turns them into line break tags.
    for (const WordDiff::Token &token : tokens) {
        // The gaps carry no style, so no line runs across one; the corrected text's line
        // breaks stand in place of a gap.
        if (token.breaksBefore > 0)
            html += QString(token.breaksBefore, u'\n');
        else if (!first)
            html += u' ';
        first = false;
        switch (token.kind) {
        case WordDiff::Kind::same:
            html += token.text.toHtmlEscaped();
            break;
        case WordDiff::Kind::removed:
            html += spans.span(QStringLiteral("text-decoration:line-through"), colors.secondary, token.text);
            break;
        case WordDiff::Kind::added:
            // Only the added side is trimmed of punctuation before it is looked up.
            // Added words carry no decoration: they may share their colour.
            html += marked.contains(WordDiff::comparable(token.text))
                        ? spans.span(QStringLiteral("font-weight:500; ") + MarkedSpans::underline(colors.underline),
                                     colors.primary, token.text)
                        : QStringLiteral("<span style=\"color:%1; font-weight:500\">%2</span>")
                              .arg(MarkedSpans::css(colors.added), token.text.toHtmlEscaped());
            break;
        }
    }
    return html;
}

QString ResultViewModel::phraseRichText(const QString &text, const QString &phrase, const Colors &colors)
{
    // The phrase is located in the raw text and the three parts are escaped afterwards; escaping
    // first would shift the positions, as "&" grows to "&amp;". The marked part is taken from the
    // text, so it keeps the text's capitals even when the phrase is written differently.
    const qsizetype at = phrase.isEmpty() ? -1 : text.indexOf(phrase, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text.toHtmlEscaped();
    return text.left(at).toHtmlEscaped()
        + MarkedSpans().words(QStringLiteral("font-weight:500; ") + MarkedSpans::underline(colors.underline),
                              colors.primary, text.mid(at, phrase.size()))
        + text.mid(at + phrase.size()).toHtmlEscaped();
}

QString ResultViewModel::correctedRichText() const
{
    return correctedPieces().join(QStringLiteral("<br>"));
}

// The sources are tried in order: the text being read aloud, then the say mode with its phrase,
// then the word difference, and last the plain text while there is no difference to show. Newlines
// become tags only at the end, after escaping, which would otherwise make the tags visible as
// text.
QStringList ResultViewModel::correctedPieces() const
{
    if (!m_state.result)
        return {};
    const CorrectionResult &result = *m_state.result;
    QStringList pieces;
    // While Listen reads the fix aloud, the fix is shown as spoken, unmarked: the view
    // marks the word being spoken behind it (spokenWord), so the pieces stay as they are
    // from word to word.
    if (listenReadsTheFix()) {
        // The pieces are cut from the player's own text, because its word ranges count from the
        // start of that text. spokenWord() cuts the same string with the same function, so its
        // piece number and offsets fit these pieces.
        const QString spoken = *m_listen->text();
        for (const TextPieces::Range &piece : TextPieces::ranges(spoken))
            pieces.append(AlignedTextModel::highlighted(spoken.mid(piece.start, piece.end - piece.start), std::nullopt, {}));
        return pieces;
    }
    if (result.mode == InputMode::say) {
        // The phrase's first occurrence in the whole text is marked, in its piece.
        const QString phrase = result.chunk ? result.chunk->english : QString();
        // Searching the whole text once, not piece by piece, keeps a repeated phrase from being
        // marked again in later pieces.
        const qsizetype at = phrase.isEmpty() ? -1 : result.corrected.indexOf(phrase, 0, Qt::CaseInsensitive);
        for (const TextPieces::Range &piece : TextPieces::ranges(result.corrected)) {
            const QString text = result.corrected.mid(piece.start, piece.end - piece.start);
            // With a piece from 0 to 300, a phrase of 10 characters at 120 ends at 130 and is
            // marked. A phrase that runs across a cut lies wholly in no piece and stays unmarked,
            // and a position of -1 fits none either.
            const bool holdsPhrase = at >= piece.start && at + phrase.size() <= piece.end;
            pieces.append(holdsPhrase ? phraseRichText(text, phrase, colors()) : text.toHtmlEscaped());
        }
    } else if (m_state.diffState == AnswerDiff::State::ready || m_state.diffState == AnswerDiff::State::none) {
        const QStringList highlight = highlightWords(result.mistake);
        // The limit counts tokens, removed words included. With 2001 tokens the first 2000 are
        // shown and the last piece gets an ellipsis; with exactly 2000 nothing is cut.
        const QList<WordDiff::Token> shown = m_state.diffTokens.first(std::min(m_state.diffTokens.size(), maxShownWords));
        for (const QList<WordDiff::Token> &tokens : TextPieces::tokenPieces(shown))
            pieces.append(diffRichText(tokens, highlight, colors()));
        if (m_state.diffTokens.size() > maxShownWords)
            pieces.last() += QStringLiteral(" …");
    } else {
        // This covers a difference still being computed or given up. Here the limit counts words
        // of the corrected text, as there are no tokens to count.
        const auto [shown, cut] = leadingWords(result.corrected, maxShownWords);
        for (const TextPieces::Range &piece : TextPieces::ranges(shown))
            pieces.append(shown.mid(piece.start, piece.end - piece.start).toHtmlEscaped());
        if (cut)
            pieces.last() += QStringLiteral(" …");
    }
    // Keep the user's line breaks in rich text.
    for (QString &piece : pieces)
        piece.replace(u'\n', QStringLiteral("<br>"));
    return pieces;
}

QString ResultViewModel::diffNote() const
{
    // The say mode shows neither a difference nor a shortened text, so it needs no note.
    if (!m_state.result || m_state.result->mode == InputMode::say)
        return {};
    switch (m_state.diffState) {
    case AnswerDiff::State::computing:
        return QStringLiteral("Marking the changes…");
    case AnswerDiff::State::tooManyChanges:
        return QStringLiteral("Too many changes to mark them word by word.");
    case AnswerDiff::State::ready:
    case AnswerDiff::State::none:
        // This test has to stay the same as the one that adds the ellipsis in correctedPieces(),
        // or the note and the text would disagree. The English locale writes the limit as "2,000".
        if (m_state.diffTokens.size() > maxShownWords)
            return QStringLiteral("Changes are marked in the first %1 words; copy and replace use the whole text.")
                .arg(QLocale(QLocale::English).toString(maxShownWords));
        break;
    }
    return {};
}

QString ResultViewModel::accessibleText() const
{
    if (!m_state.result)
        return {};
    const CorrectionResult &result = *m_state.result;
    // Built from the full corrected text, without the word limit or any markup. A mistake and a
    // chunk each add a sentence, so both can be announced even though the lesson box shows only
    // one.
    QString text = QStringLiteral("Suggestion: ") + result.corrected + QStringLiteral(".");
    if (result.mistake)
        text += QStringLiteral(" Changed ") + result.mistake->wrong + QStringLiteral(" to ") + result.mistake->fix + QStringLiteral(".");
    if (result.chunk)
        text += QStringLiteral(" New chunk: ") + result.chunk->english + QStringLiteral(".");
    return text;
}

QString ResultViewModel::meaningBadge() const
{
    return NativeLanguage::current().shortCode();
}

QString ResultViewModel::meaningAccessibleName() const
{
    // This name is never empty, as the prefix is there even without a meaning; only meaning()
    // tells whether there is a row to show.
    return QStringLiteral("Meaning in ") + NativeLanguage::current().englishName() + QStringLiteral(": ") + meaning();
}

QString ResultViewModel::meaning() const
{
    if (!m_state.result || !m_showMeaning)
        return {};
    const CorrectionResult &result = *m_state.result;
    // Once an alternative is chosen, only its own meaning will do. Falling back to the meaning of
    // the first fix would describe a different sentence, so a missing meaning or an index out of
    // range gives an empty string.
    if (m_state.chosenAlternative) {
        const int index = *m_state.chosenAlternative;
        if (index >= 0 && index < result.didYouMean.size() && result.didYouMean[index].meaningTR)
            return *result.didYouMean[index].meaningTR;
        return {};
    }
    if (result.meaningTR)
        return *result.meaningTR;
    // In this mode the user wrote in their native language, so the input itself can stand as the
    // meaning when the result brings none.
    if (result.mode == InputMode::say)
        return Unicode::trimmedWhitespaceAndNewlines(m_state.input);
    return {};
}

QString ResultViewModel::intentLine() const
{
    if (!m_state.result || !m_state.intent)
        return {};
    return QStringLiteral("Fixed toward what you meant: “") + *m_state.intent + QStringLiteral("”");
}

QVariantList ResultViewModel::alternatives() const
{
    QVariantList list;
    if (!m_state.result)
        return list;
    const auto &options = m_state.result->didYouMean;
    // This looks at all the options, not at the number shown: three options show two entries, and
    // neither gets the hints for a single one.
    const bool single = options.size() == 1;
    for (int index = 0; index < std::min<int>(int(options.size()), 2); ++index) {
        const auto &option = options[index];
        // An unset choice equals no index, so nothing is marked as chosen then.
        const bool chosen = m_state.chosenAlternative == index;
        QString hint;
        if (single)
            hint = chosen ? QStringLiteral("Goes back to the first fix") : QStringLiteral("Uses this sentence");
        else
            hint = chosen ? QStringLiteral("Picked. Press again to go back.") : QStringLiteral("Use this as the fix");
        QStringList name;
        for (const QString &part : {option.label, option.sentence}) {
            if (!part.isEmpty())
                name.append(part);
        }
        list.append(QVariantMap{{QStringLiteral("number"), index + 1},
                                {QStringLiteral("label"), option.label},
                                {QStringLiteral("sentence"), option.sentence},
                                {QStringLiteral("meaning"), m_showMeaning ? option.meaningTR.value_or(QString()) : QString()},
                                {QStringLiteral("chosen"), chosen},
                                {QStringLiteral("accessibleName"), name.join(QStringLiteral(": "))},
                                {QStringLiteral("hint"), hint}});
    }
    return list;
}

bool ResultViewModel::singleAlternative() const
{
    return m_state.result && m_state.result->didYouMean.size() == 1;
}

QString ResultViewModel::didYouMeanRichText() const
{
    // This check also guarantees the result and the first alternative read below. The three values
    // go into the template in a single arg() call, so a sentence that itself contains something
    // like "%1" is not filled in by a later value.
    if (!singleAlternative())
        return {};
    // The question mark ends the question: a sentence's own full stop goes, and a sentence
    // that is a question already gets no second mark.
    QString sentence = Unicode::trimmedWhitespaceAndNewlines(m_state.result->didYouMean.first().sentence);
    QString mark = QStringLiteral("?");
    if (sentence.endsWith(u'?'))
        mark.clear();
    else if (sentence.endsWith(u'.') && !sentence.endsWith(QLatin1String("..")))
        sentence.chop(1);
    // A font tag's colour is read by QColor's own names: "#AARRGGBB", not CSS's rgba().
    return QStringLiteral("Did you mean: <b><font color=\"%1\">%2</font></b>%3")
        .arg(colors().primary.name(QColor::HexArgb), sentence.toHtmlEscaped(), mark);
}

QString ResultViewModel::moreTitle() const
{
    if (!m_state.result || m_state.result->otherFixes.isEmpty())
        return {};
    const qsizetype count = m_state.result->otherFixes.size();
    // The second arg() adds only the plural ending: one fix gives "1 change", two give "2
    // changes".
    return QStringLiteral("More · %1 change%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

bool ResultViewModel::hasLesson() const
{
    // The lesson getters below test this first, then prefer the mistake to the chunk. That is why
    // they may read the chunk without a check once there is no mistake; a new lesson getter should
    // keep the same order.
    return m_state.result && (m_state.result->mistake || m_state.result->chunk);
}

QString ResultViewModel::lessonSymbol() const
{
    if (!hasLesson())
        return {};
    return m_state.result->mistake ? QStringLiteral("IconSpark") : QStringLiteral("IconChunkSaved");
}

QString ResultViewModel::lessonTitle() const
{
    if (!hasLesson())
        return {};
    const CorrectionResult &result = *m_state.result;
    if (result.mistake)
        return result.mistake->wrong + QStringLiteral(" → ") + result.mistake->fix;
    return result.chunk->english;
}

QString ResultViewModel::lessonSubtitle() const
{
    if (!hasLesson())
        return {};
    const CorrectionResult &result = *m_state.result;
    if (result.mistake)
        return RuleCatalog::label(result.mistake->category, m_state.explainIn);
    return QStringLiteral("New chunk · saved");
}

QString ResultViewModel::lessonText() const
{
    if (!hasLesson())
        return {};
    const CorrectionResult &result = *m_state.result;
    // A mistake brings its whole explanation, so the phrase, the note and the nudge below belong
    // to chunks only.
    if (result.mistake)
        return result.mistake->explanation(m_state.explainIn);
    const Chunk &chunk = *result.chunk;
    // Up to three parts are joined with spaces: the pair of phrases, the note and the nudge. Empty
    // ones are skipped, so no doubled space appears.
    QStringList parts;
    if (!chunk.turkish.isEmpty())
        parts.append(QStringLiteral("“") + chunk.turkish + QStringLiteral("” → “") + chunk.english + QStringLiteral("”."));
    const QString note = chunk.note(m_state.explainIn);
    if (!note.isEmpty())
        parts.append(note);
    QString nudge;
    // The result's own nudge wins even when it is empty, which leaves the nudge out altogether.
    // The built-in sentences are used only when it is unset, the Turkish one only if explanations
    // are in the native language and that language is Turkish.
    if (result.nudge)
        nudge = *result.nudge;
    else if (m_state.explainIn == ExplainLanguage::native && NativeLanguage::current() == NativeLanguage::tr)
        nudge = QStringLiteral("Bir dahaki sefere ilk kelimeleri İngilizce yazmayı dene, gerisini ") + Brand::name()
            + QStringLiteral(" düzeltir.");
    else
        nudge = QStringLiteral("Next time, try the first words in English. ") + Brand::name() + QStringLiteral(" fixes the rest.");
    if (!nudge.isEmpty())
        parts.append(nudge);
    return parts.join(u' ');
}

QStringList ResultViewModel::otherFixes() const
{
    QStringList rows;
    if (!m_state.result)
        return rows;
    // An entry without a replacement shows just the wrong text, with no arrow pointing at nothing.
    for (const auto &fix : m_state.result->otherFixes)
        rows.append(fix.fix.isEmpty() ? fix.wrong : fix.wrong + QStringLiteral(" → ") + fix.fix);
    return rows;
}

QString ResultViewModel::longTip() const
{
    if (!m_state.result || !m_state.isLongInput)
        return {};
    return QStringLiteral("Long sentence. Try two short ones: one idea, one sentence.");
}

QString ResultViewModel::closingSymbol() const
{
    // A non-empty closing text also proves that there is a result, which the line below reads
    // without a check.
    const QString text = closingText();
    if (text.isEmpty())
        return {};
    // Repeats the choice made in closingText(): the bubble goes with a nudge, the check mark with
    // "Looks good". A result that is ok, has no alternatives and still carries a nudge shows
    // "Looks good", so it gets the check mark. A change to one method needs the same change in the
    // other.
    return m_state.result->nudge && !(m_state.result->didYouMean.isEmpty() && m_state.result->status == CorrectionResult::Status::ok)
        ? QStringLiteral("text.bubble")
        : QStringLiteral("checkmark.circle.fill");
}

QString ResultViewModel::closingText() const
{
    // The lesson box takes the place of the closing line, so the two are never shown together.
    if (!m_state.result || hasLesson())
        return {};
    const CorrectionResult &result = *m_state.result;
    if (result.didYouMean.isEmpty() && result.status == CorrectionResult::Status::ok)
        return QStringLiteral("Looks good. Nothing to fix.");
    if (result.nudge)
        return *result.nudge;
    return {};
}

ResultViewModel::SpokenSpot ResultViewModel::spokenWord() const
{
    if (!listenReadsTheFix())
        return {};
    const QString spoken = *m_listen->text();
    const std::optional<TextRange> range = m_listen->range();
    // The range may be unset or not fit the text; the default spot of -1, -1 and 0 then means that
    // no word is marked.
    if (!range || !range->isValidIn(spoken))
        return {};
    const QList<TextPieces::Range> pieces = TextPieces::ranges(spoken);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // The range counts from the start of the whole text, the result from the start of its
        // piece. If the second piece covers 300 to 520, a word at 310 with length 4 gives piece 1,
        // start 10, length 4. A word that crosses a cut matches no piece and is not marked.
        if (range->location >= pieces.at(i).start && range->end() <= pieces.at(i).end)
            return {int(i), int(range->location - pieces.at(i).start), int(range->length)};
    }
    return {};
}

void ResultViewModel::setListen(AlignedSpeechPlayer *player)
{
    if (m_listen == player)
        return;
    // Without this the former player would go on triggering updates here. Only its connections to
    // this object are dropped; others using the player keep theirs.
    if (m_listen)
        m_listen->disconnect(this);
    m_listen = player;
    if (m_listen) {
        connect(m_listen, &AlignedSpeechPlayer::textChanged, this, &ResultViewModel::correctedRichTextChanged);
        // New text affects both the pieces and the word's place, while a new range moves only the
        // word, so the pieces are not rebuilt for every word spoken.
        connect(m_listen, &AlignedSpeechPlayer::textChanged, this, &ResultViewModel::spokenWordChanged);
        connect(m_listen, &AlignedSpeechPlayer::rangeChanged, this, &ResultViewModel::spokenWordChanged);
    }
    // The new player may already be reading the fix, or the old one may have been, so the text and
    // the word are refreshed without waiting for a signal from the player.
    Q_EMIT listenChanged();
    Q_EMIT correctedRichTextChanged();
    Q_EMIT spokenWordChanged();
}

void ResultViewModel::pickAlternative(int index)
{
    // The index is passed on unchecked and m_state stays as it is.
    Q_EMIT alternativePicked(index);
}

void ResultViewModel::setExplainNative(bool native)
{
    const ExplainLanguage language = native ? ExplainLanguage::native : ExplainLanguage::en;
    // Picking the language already in use emits nothing. Otherwise explainNative() keeps its old
    // value until setState() brings the new language.
    if (language != m_state.explainIn)
        Q_EMIT explainInPicked(language);
}

QString ResultViewModel::nativeCode()
{
    // The current language is asked for on each call and nothing is stored, so the view picks up
    // another language at the next changed().
    return NativeLanguage::current().shortCode();
}

QString ResultViewModel::nativeCountry()
{
    return NativeLanguage::current().country();
}

QString ResultViewModel::nativeName()
{
    return NativeLanguage::current().nativeName();
}

QString ResultViewModel::englishCountry()
{
    return NativeLanguage::englishCountry();
}
