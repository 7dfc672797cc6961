/*
 * Maps mistake category keys to short labels from a fixed table. label() tries the exact key, then
 * the snake-case spelling, and finally builds a readable text from the key itself, so an unknown
 * key still gets a label. Both lookup tables and the sorted key list are built once, on first use,
 * and derive from catalog(), so a new rule is added there alone.
 */
#include "core/text/RuleCatalog.h"

#include "core/text/NativeLanguage.h"
#include "core/text/Unicode.h"

#include <QHash>

#include <algorithm>

namespace RuleCatalog {

namespace {

// The entries in catalog() fill these fields by position, so Turkish must stay first.
struct Labels
{
    QString turkish;
    QString english;
};

const QHash<QString, Labels> &catalog()
{
    static const QHash<QString, Labels> rules{
        {u"article.missing"_qs, {u"a / an / the eksik"_qs, u"Missing a / an / the"_qs}},
        {u"article.extra"_qs, {u"Gereksiz a / an / the"_qs, u"Extra a / an / the"_qs}},
        {u"article.wrong"_qs, {u"Yanlış a / an / the"_qs, u"Wrong a / an / the"_qs}},
        {u"verb.third-person-s"_qs, {u"he / she / it ile fiile -s"_qs, u"-s with he / she / it"_qs}},
        {u"verb.be-missing"_qs, {u"am / is / are eksik"_qs, u"Missing am / is / are"_qs}},
        {u"verb.be-extra"_qs, {u"Gereksiz am / is / are"_qs, u"Extra am / is / are"_qs}},
        {u"verb.be-age"_qs, {u"Yaş: have değil be"_qs, u"Age: be, not have"_qs}},
        {u"verb.to-infinitive"_qs, {u"to + fiil"_qs, u"to + verb"_qs}},
        {u"verb.form"_qs, {u"Fiil şekli"_qs, u"Verb form"_qs}},
        {u"tense.past-simple"_qs, {u"Geçmiş zaman"_qs, u"Past simple"_qs}},
        {u"tense.present-perfect"_qs, {u"Present perfect"_qs, u"Present perfect"_qs}},
        {u"tense.present-continuous"_qs, {u"Şimdiki zaman (-ing)"_qs, u"Present continuous"_qs}},
        {u"tense.future"_qs, {u"Gelecek zaman"_qs, u"Future"_qs}},
        {u"question.inversion"_qs, {u"Soru cümlesi sırası"_qs, u"Question word order"_qs}},
        {u"question.do-support"_qs, {u"Soruda do / does / did"_qs, u"do / does / did in questions"_qs}},
        {u"preposition"_qs, {u"Edat (in / on / at\u2026)"_qs, u"Preposition"_qs}},
        {u"word-order"_qs, {u"Kelime sırası"_qs, u"Word order"_qs}},
        {u"word-choice"_qs, {u"Kelime seçimi"_qs, u"Word choice"_qs}},
        {u"plural"_qs, {u"Çoğul"_qs, u"Plural"_qs}},
        {u"pronoun"_qs, {u"Zamir"_qs, u"Pronoun"_qs}},
        {u"vocab.missing-word"_qs, {u"Türkçe yazılan kelime"_qs, u"Word you wrote in Turkish"_qs}},
        {u"spelling"_qs, {u"Yazım"_qs, u"Spelling"_qs}},
        {u"punctuation"_qs, {u"Noktalama"_qs, u"Punctuation"_qs}},
        {u"chunk"_qs, {u"Kalıp"_qs, u"Chunk"_qs}},
        {u"other"_qs, {u"Diğer"_qs, u"Other"_qs}},
    };
    return rules;
}

// The known keys as the service may spell them on its snake-case wire ("verb_form" for
// "verb.form"); no two keys share a spelling.
const QHash<QString, Labels> &snakeCaseKeys()
{
    static const QHash<QString, Labels> spelled = [] {
        QHash<QString, Labels> keys;
        for (auto it = catalog().cbegin(); it != catalog().cend(); ++it) {
            QString snake = it.key();
            // Both separators become underscores, so "verb.be-missing" is filed as
            // "verb_be_missing", while "plural" keeps its spelling. A new key that differs from an
            // old one only in its separators would collide here, and insert() would keep just one
            // of the two labels.
            snake.replace(QLatin1Char('.'), QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('_'));
            keys.insert(snake, it.value());
        }
        return keys;
    }();
    return spelled;
}

// Every word (a run between spaces, tabs and line breaks) with its first character upper
// case and the rest lower case.
QString capitalizedWords(const QString &text)
{
    QString result;
    bool wordStart = true;
    // Walking by grapheme keeps a letter and its combining marks together when the case changes.
    // The first code point alone decides whether the cluster is white space.
    for (const QString &character : Unicode::graphemes(text)) {
        const char32_t first = QStringView(character).toUcs4().value(0);
        if (Unicode::isWhitespaceOrNewline(first)) {
            result += character;
            wordStart = true;
        } else {
            result += wordStart ? Unicode::uppercased(character) : Unicode::lowercased(character);
            wordStart = false;
        }
    }
    return result;
}

} // namespace

QString label(const QString &key, ExplainLanguage explainIn)
{
    auto found = catalog().constFind(key);
    if (found == catalog().cend())
        found = snakeCaseKeys().constFind(key);
    if (found != catalog().cend() && found != snakeCaseKeys().cend()) {
        // Read on every call, so a later change of the user's language takes effect at once. The
        // table holds only Turkish and English, so a native explanation for a German speaker gets
        // the English label.
        const bool turkish = explainIn == ExplainLanguage::native && NativeLanguage::current() == NativeLanguage::tr;
        return turkish ? found->turkish : found->english;
    }
    // For example, "verb.new-kind" becomes "verb · new kind" and then "Verb · New Kind". The
    // spaces put around the dot make the part after it start a new word.
    QString readable = key;
    readable.replace(QLatin1Char('-'), QLatin1Char(' '));
    readable.replace(QLatin1Char('_'), QLatin1Char(' '));
    readable.replace(QLatin1Char('.'), QStringLiteral(" \u00B7 "));
    return capitalizedWords(readable);
}

QStringList allKeys()
{
    static const QStringList keys = [] {
        QStringList sorted = catalog().keys();
        // QHash gives its keys in no fixed order, so sorting is what makes the list the same on
        // every run.
        std::stable_sort(sorted.begin(), sorted.end(), &Unicode::less);
        return sorted;
    }();
    return keys;
}

} // namespace RuleCatalog
