/*
 * Answers a correction request from constant tables, with no network. respond() detects how the
 * text is written and picks a path: English goes through the regular-expression rules, Turkish is
 * cut into pieces and looked up among known phrases, and mixed text tries the rules first and the
 * phrases second. Each path starts from a plain successful result and then adds a mistake, or a
 * chunk and a nudge. The rules run in table order on a text that earlier rules may have changed,
 * so the order of the table is part of the behaviour.
 */
#include "core/client/OfflineRules.h"

#include "core/text/LanguageDetector.h"
#include "core/text/NativeLanguage.h"
#include "core/text/Unicode.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace OfflineRules {

namespace {

// QString and ICU both count in UTF-16 units, so a match position found by ICU can be used
// directly as a QString index, even after an emoji that takes two units. rulePass depends on this.
icu::UnicodeString toIcu(const QString &text)
{
    // constData(), not utf16(): utf16() reallocates a static string in place to end it with
    // a null, which races when the rule tables are read from two threads.
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.constData()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    // The length is passed explicitly because getBuffer() does not promise a terminating null.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// A case-insensitive matcher over `input` (which must outlive it); null when the pattern
// does not compile.
std::unique_ptr<icu::RegexMatcher> matcher(const QString &pattern, const icu::UnicodeString &input)
{
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::RegexMatcher>(toIcu(pattern), input, UREGEX_CASE_INSENSITIVE, status);
    // A pattern that fails to compile is reported as null rather than thrown, so one bad table
    // entry costs its own rule and the others still run.
    if (U_FAILURE(status))
        return nullptr;
    return made;
}

// The converted input is a named local because the matcher refers to it without copying. A pattern
// that does not compile counts as not found, which makes rulePass skip the rule that requires it.
bool occurs(const QString &pattern, const QString &text)
{
    const icu::UnicodeString input = toIcu(text);
    auto found = matcher(pattern, input);
    if (!found)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    return found->find(0, status) && U_SUCCESS(status);
}

bool nativeIsTurkish()
{
    return NativeLanguage::current() == NativeLanguage::tr;
}

CorrectionResult plainResult(InputMode mode, QString corrected)
{
    // The optional parts start empty; the passes fill in mistake, chunk or nudge afterwards.
    return CorrectionResult(CorrectionResult::Status::ok, mode, std::move(corrected), std::nullopt, std::nullopt, {},
                            std::nullopt);
}

// Emoji of the say pass: characters whose first scalar is an emoji shown as emoji by
// default, or that are sequences (keycaps, flags, joined emoji). A lone digit, "#" or
// "*" has the emoji property too, and is left out.
QString emojiOf(const QString &text)
{
    QString emoji;
    for (const QString &character : Unicode::graphemes(text)) {
        const QList<uint> scalars = character.toUcs4();
        if (scalars.isEmpty() || !Unicode::isEmoji(scalars.first()))
            continue;
        // A plain heart (U+2764) alone is shown as text by default and is dropped; followed by the
        // variation selector U+FE0F it has two scalars and is kept.
        if (Unicode::isEmojiPresentation(scalars.first()) || scalars.size() > 1)
            emoji += character;
    }
    return emoji;
}

// Whether `at` begins a sentence of `text`: only spaces and line breaks lie between it and
// the text's start, a line break, or a mark that ends a sentence.
bool beginsSentence(const QString &text, qsizetype at)
{
    // Walks backwards from the character before `at`. In "Hi. You" with at = 4 it passes the space
    // and meets the period, so true; in "ok, You" it meets the comma, so false. With at = 0 the
    // loop does not run and the answer is true.
    for (qsizetype k = at - 1; k >= 0; --k) {
        const QChar c = text[k];
        if (c == u'\n' || c == u'.' || c == u'!' || c == u'?')
            return true;
        if (!Unicode::isWhitespaceOrNewline(c.unicode()))
            return false;
    }
    return true;
}

// Returns the text's size when there is nothing but white space, so a caller must compare with
// size() before indexing.
qsizetype firstVisible(const QString &text)
{
    qsizetype k = 0;
    while (k < text.size() && Unicode::isWhitespaceOrNewline(text[k].unicode()))
        ++k;
    return k;
}

// The templates write their own words in lower case ("are you", "hope to see you"); a fix
// that replaces the capitalised first word of a sentence keeps the capital.
QString keepingSentenceCapital(const QString &text, qsizetype start, const QString &wrong, const QString &fix)
{
    const qsizetype first = firstVisible(wrong);
    if (first == wrong.size() || !wrong[first].isUpper() || !beginsSentence(text, start + first))
        return fix;
    const qsizetype from = firstVisible(fix);
    return fix.left(from) + Unicode::capitalizedFirst(fix.mid(from));
}

} // namespace

const QList<Rule> &rules()
{
    static const QList<Rule> table = {
        {uR"(\b(i|we|they|you|he|she)\s+go\b)"_qs, u"$1 went"_qs, u"tense.past-simple"_qs,
         u"Geçmişten bahsediyorsun, fiil de geçmiş olmalı: go → went. Türkçedeki \"gittim\" gibi."_qs,
         u"You are talking about the past, so the verb is past too: go → went."_qs,
         uR"(\b(yesterday|last|ago)\b)"_qs, std::nullopt},
        {uR"(\b(she|he|it)\s+(?:have|has)\s+(\d+)\s+years?\s+old\b)"_qs, u"$1 is $2 years old"_qs,
         u"verb.be-age"_qs, u"Yaş söylerken have değil be kullanılır: she is 25 years old."_qs,
         u"For age, use be, not have: she is 25 years old."_qs, std::nullopt, std::nullopt},
        {uR"(\b(i|you|we|they)\s+(?:have)\s+(\d+)\s+years?\s+old\b)"_qs, u"$1 am $2 years old"_qs,
         u"verb.be-age"_qs, u"Yaş söylerken have değil be kullanılır: I am 25 years old."_qs,
         u"For age, use be, not have: I am 25 years old."_qs, std::nullopt, u"$1 are $2 years old"_qs},
        {uR"(\b(want|need|try|wanna)\s+(?!to\b)(learn|go|see|say|talk|meet|eat|buy|come|do|make|ask|tell|work|sleep|watch)\b)"_qs,
         u"$1 to $2"_qs, u"verb.to-infinitive"_qs,
         u"want, need, try'dan sonra hep \"to\" + fiil gelir: want to learn."_qs,
         u"After want, need and try, always use \"to\" + verb: want to learn."_qs, std::nullopt, std::nullopt},
        {uR"(\bi'?m waiting to you\b)"_qs, u"hope to see you"_qs, u"word-choice"_qs,
         u"\"Seni bekliyorum\" İngilizcede \"hope to see you\" diye söylenir; \"waiting to you\" doğal değil."_qs,
         u"To say you want to meet someone, use \"hope to see you\". \"waiting to you\" sounds wrong."_qs,
         std::nullopt, std::nullopt},
        {uR"(\bevery people\b)"_qs, u"everyone"_qs, u"word-choice"_qs,
         u"\"Herkes\" = everyone. \"every\"den sonra çoğul gelmez."_qs,
         u"\"Everyone\" means all people. Don't use a plural after \"every\"."_qs, std::nullopt, std::nullopt},
        {uR"(\bsay me\b)"_qs, u"told me"_qs, u"verb.form"_qs,
         u"Birine bir şey söylemek: tell someone. Geçmişte: told me."_qs,
         u"To say something to a person, use tell: told me."_qs, std::nullopt, std::nullopt},
        {uR"(^\s*you are (coming|going|free|ok|ready)\b(.*)\?)"_qs, u"are you $1$2?"_qs, u"question.inversion"_qs,
         u"Soru sorarken are başa gelir: are you coming?"_qs, u"In questions, are comes first: are you coming?"_qs,
         std::nullopt, std::nullopt},
        {uR"(\bis cancel\b)"_qs, u"was cancelled"_qs, u"verb.form"_qs,
         u"Edilgen yapı: be + 3. hal. Geçmişte: was cancelled."_qs,
         u"Passive voice: be + past participle: was cancelled."_qs, std::nullopt, std::nullopt},
        {uR"(\bgo to office\b)"_qs, u"go to the office"_qs, u"article.missing"_qs,
         u"Belirli bir yer olan ofis için \"the\" gerekir: to the office."_qs,
         u"Use \"the\" for a place you both know: to the office."_qs, std::nullopt, std::nullopt},
        {uR"(\bwent to office\b)"_qs, u"went to the office"_qs, u"article.missing"_qs,
         u"Belirli bir yer olan ofis için \"the\" gerekir: to the office."_qs,
         u"Use \"the\" for a place you both know: to the office."_qs, std::nullopt, std::nullopt},
    };
    return table;
}

const QList<Phrase> &phrases()
{
    // Wordings must be stored in the form LanguageDetector::fold produces, because findPhrases
    // folds the user's text but not the table. Entries that are not chunks leave their
    // explanations empty, as only chunk phrases have them read. sayPass treats the English text
    // "babe" specially, so changing that entry means changing the comparison there too.
    static const QList<Phrase> table = {
        {{u"yarin konusuruz"_qs, u"yarin konusalim"_qs}, u"Talk to you tomorrow"_qs, true,
         u"Sohbeti kapatırken kullan."_qs, u"Use it to end a chat."_qs},
        {{u"seni ozledim"_qs, u"ozledim seni"_qs}, u"I miss you"_qs, true,
         u"Özlediğini söylemenin en doğal yolu."_qs, u"The most natural way to say it."_qs},
        {{u"seninle konusmak cok guzel"_qs, u"seninle konusmak guzel"_qs}, u"It's always a pleasure talking to you"_qs,
         true, u"Sıcak bir kapanış cümlesi."_qs, u"A warm way to close a chat."_qs},
        {{u"istanbulda gorusuruz"_qs, u"istanbulda gormek"_qs}, u"Hope to see you in Istanbul one day"_qs, true,
         u"\"Hope to see you in … one day\": bir gün buluşmak istediğini söyler."_qs,
         u"\"Hope to see you in … one day\" says you want to meet."_qs},
        {{u"eglenmene bak"_qs, u"iyi eglenceler"_qs}, u"Enjoy yourself"_qs, true,
         u"Birine iyi vakit geçirmesini dilerken."_qs, u"Wish someone a good time."_qs},
        {{u"sakin bunu deme"_qs, u"bunu deme"_qs}, u"Don't ever say that"_qs, true, u"Birini nazikçe durdururken."_qs,
         u"To gently stop someone."_qs},
        {{u"iyi geceler"_qs}, u"Good night"_qs, false, {}, {}},
        {{u"nasilsin"_qs}, u"How are you?"_qs, false, {}, {}},
        {{u"tesekkurler"_qs, u"tesekkur ederim"_qs, u"sagol"_qs}, u"Thanks"_qs, false, {}, {}},
        {{u"gorusuruz"_qs}, u"See you"_qs, false, {}, {}},
        {{u"canim"_qs, u"askim"_qs}, u"babe"_qs, false, {}, {}},
        {{u"tamam"_qs}, u"OK"_qs, false, {}, {}},
    };
    return table;
}

// Each rule replaces at most its first match, once; a second occurrence of the same error stays.
// With no match the corrected text equals the input and there is no mistake.
CorrectionResult rulePass(const QString &text)
{
    QString running = text;
    std::optional<Mistake> mistake;
    for (const Rule &rule : rules()) {
        // The condition is tested on the running text, not on the original, so an earlier fix can
        // affect it.
        if (rule.requiresPattern && !occurs(*rule.requiresPattern, running))
            continue;
        // Converted afresh for each rule, because the previous one may have changed the text, and
        // kept in a local that outlives the matcher.
        const icu::UnicodeString input = toIcu(running);
        auto found = matcher(rule.pattern, input);
        if (!found)
            continue;
        UErrorCode status = U_ZERO_ERROR;
        if (!found->find(0, status) || U_FAILURE(status))
            continue;
        const int32_t start = found->start(status);
        const int32_t end = found->end(status);
        // Guards the mid() and replace() calls below against positions outside the text.
        if (U_FAILURE(status) || start < 0 || end < start || end > input.length())
            continue;

        QString replacement = rule.replacement;
        // "We have 30 years old" has "We" as its first group, so the template becomes "$1 are $2
        // years old"; with "I" the default "$1 am $2 years old" stays. A failure in group() is
        // left in status and caught by the check after the expansion.
        if (rule.replacementAfterYouWeThey && found->groupCount() >= 1) {
            const QString subject = Unicode::lowercased(fromIcu(found->group(1, status)));
            if (subject == u"you" || subject == u"we" || subject == u"they")
                replacement = *rule.replacementAfterYouWeThey;
        }
        // ICU expands the template after copying the text before the match; the fix is
        // what follows that prefix.
        icu::UnicodeString expanded;
        // For "So she has 25 years old" the match starts at 3 and `expanded` is "So she is 25
        // years old"; dropping the first 3 units leaves the fix "she is 25 years old". Text after
        // the match is not copied, as appendTail is not called.
        found->appendReplacement(expanded, toIcu(replacement), status);
        if (U_FAILURE(status))
            continue;
        // Both strings must be taken before the replace below: the positions belong to the
        // unchanged text, and the capital check looks at what precedes the match there.
        const QString wrong = running.mid(start, end - start);
        const QString fix = keepingSentenceCapital(running, start, wrong, fromIcu(expanded).mid(start));

        running.replace(start, end - start, fix);
        // Only the first fix is explained, though later rules go on editing. As nothing was
        // replaced before it, its wrong part is quoted from the user's own text.
        if (!mistake) {
            mistake = Mistake(wrong, fix, rule.category, nativeIsTurkish() ? rule.tr : QString(), rule.en);
        }
    }
    CorrectionResult result = plainResult(InputMode::check, running);
    result.mistake = std::move(mistake);
    return result;
}

QList<Phrase> findPhrases(const QString &text)
{
    const QString folded = LanguageDetector::fold(text);
    QList<Phrase> found;
    for (const Phrase &phrase : phrases()) {
        for (const QString &wording : phrase.turkish) {
            // A plain substring test, not bound to whole words. The break keeps a phrase from
            // being listed twice when several of its wordings occur, so "tesekkurler, sagol" gives
            // "Thanks" once.
            if (folded.contains(wording)) {
                found.append(phrase);
                break;
            }
        }
    }
    return found;
}

CorrectionResult sayPass(const QString &text)
{
    // Collected from the whole text before it is cut up, so emoji survive even from pieces that
    // match no phrase.
    const QString emoji = emojiOf(text);

    QStringList pieces;
    qsizetype from = 0;
    // The loop runs one step past the last character so that the final piece is closed without a
    // separator. Doubled marks such as "!!" produce empty pieces, which are dropped. A question
    // mark does not end a piece.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u',' || text[i] == u'.' || text[i] == u'!' || text[i] == u'\n') {
            const QString piece = Unicode::trimmedWhitespace(text.mid(from, i - from));
            if (!piece.isEmpty())
                pieces.append(piece);
            from = i + 1;
        }
    }

    QStringList sentences;
    std::optional<Chunk> chunk;
    for (const QString &piece : pieces) {
        const QList<Phrase> found = findPhrases(piece);
        // A piece with no known phrase is left out of the answer.
        if (found.isEmpty())
            continue;
        QStringList english;
        // The endearment is held back and put last. Its table entry comes before "OK", so "tamam
        // canim" would otherwise read "babe, OK" instead of "OK, babe".
        bool babe = false;
        for (const Phrase &phrase : found) {
            if (phrase.english == u"babe")
                babe = true;
            else
                english.append(phrase.english);
        }
        QString sentence = english.join(u", "_qs);
        if (babe)
            sentence += sentence.isEmpty() ? u"babe"_qs : u", babe"_qs;
        sentences.append(sentence);

        // The first piece that holds a chunk phrase supplies the chunk, with the whole piece as
        // its source. Pieces with only plain phrases leave it empty for a later one.
        if (!chunk) {
            for (const Phrase &phrase : found) {
                if (phrase.isChunk) {
                    chunk = Chunk(phrase.english, piece, nativeIsTurkish() ? phrase.tr : QString(), phrase.en);
                    break;
                }
            }
        }
    }
    // Nothing was recognised, or the text was empty: a fixed reply is given, and the chunk quotes
    // the whole text.
    if (sentences.isEmpty()) {
        sentences = {u"Sounds good, talk soon"_qs};
        chunk = Chunk(u"talk soon"_qs, text, u"Kısa ve samimi bir kapanış."_qs,
                      u"A short, friendly way to end a chat."_qs);
    }

    QString corrected = Unicode::capitalizedFirst(sentences.join(u' '));
    if (!emoji.isEmpty())
        corrected += u' ' + emoji;
    CorrectionResult result = plainResult(InputMode::say, corrected);
    result.chunk = std::move(chunk);
    result.nudge = sayNudge;
    return result;
}

CorrectionResult respond(const CorrectRequest &request)
{
    // The English part keeps its sentences' end marks and line breaks: it is what a paste
    // puts back in place of the text.
    const LanguageDetector::Split split = LanguageDetector::detectAsWritten(request.text);
    // The two pure modes work on the request's text as typed; only mixed text uses the split
    // parts, after the switch.
    switch (InputMode::Value(split.mode)) {
    case InputMode::check:
        return rulePass(request.text);
    case InputMode::say:
        return sayPass(request.text);
    case InputMode::mixed:
        break;
    }
    CorrectionResult result = rulePass(split.english);
    result.mode = InputMode::mixed;
    // A grammar fix in the English part wins, and the Turkish part is then not looked at.
    if (result.mistake)
        return result;
    for (const Phrase &phrase : findPhrases(split.turkish)) {
        if (!phrase.isChunk)
            continue;
        // The phrase replaces the whole corrected text, and the English part is shown as what it
        // replaces. Only the first chunk phrase counts; without one, the English part is returned
        // unchanged and without a mistake.
        result.corrected = phrase.english;
        result.mistake = Mistake(split.english, phrase.english, u"word-choice"_qs,
                                 u"Ne demek istediğine göre en doğal hali bu."_qs,
                                 u"This is the natural way to say what you meant."_qs);
        break;
    }
    return result;
}

} // namespace OfflineRules
