#include "core/text/LanguageDetector.h"

#include "core/text/Unicode.h"

#include <QHash>
#include <QTextBoundaryFinder>

namespace LanguageDetector {

namespace {

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool isWordCharacter(QStringView character)
{
    if (character == u"'")
        return true;
    const char32_t first = character.size() == 1 ? character.front().unicode() : character.toUcs4().value(0);
    return Unicode::isAlphabetic(first);
}

// The words of `text` as views into it: maximal runs of word graphemes. In ASCII text
// every character is a grapheme of its own but CR LF, and both of those separate words,
// so it is cut by character, without a boundary finder.
QList<QStringView> wordViews(QStringView text)
{
    QList<QStringView> result;
    qsizetype wordStart = -1;
    const auto grapheme = [&](qsizetype start, qsizetype end) {
        if (isWordCharacter(text.sliced(start, end - start))) {
            if (wordStart < 0)
                wordStart = start;
        } else if (wordStart >= 0) {
            result.append(text.sliced(wordStart, start - wordStart));
            wordStart = -1;
        }
    };
    if (isAscii(text)) {
        for (qsizetype k = 0; k < text.size(); ++k)
            grapheme(k, k + 1);
    } else if (!text.isEmpty()) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
        qsizetype start = 0;
        qsizetype end;
        while ((end = finder.toNextBoundary()) != -1) {
            grapheme(start, end);
            start = end;
        }
    }
    if (wordStart >= 0)
        result.append(text.sliced(wordStart));
    return result;
}

bool isTurkishWord(const QString &word)
{
    const QSet<QString> &letters = turkishLetters();
    for (const QString &character : Unicode::graphemes(word)) {
        if (letters.contains(Unicode::nfc(character)))
            return true;
    }
    const QString folded = fold(word);
    if (turkishWords().contains(folded))
        return true;
    if (Unicode::graphemeCount(folded) >= 6) {
        for (const QString &suffix : turkishSuffixes()) {
            if (folded.endsWith(suffix))
                return true;
        }
    }
    return false;
}

// Scores words during one detection. A text repeats its words, so each distinct word is
// judged once; the views stay valid because the texts they point into outlive the scorer.
class WordScorer
{
public:
    double score(const QList<QStringView> &words)
    {
        if (words.isEmpty())
            return 0;
        qsizetype turkish = 0;
        for (const QStringView word : words) {
            if (isTurkish(word))
                ++turkish;
        }
        return static_cast<double>(turkish) / static_cast<double>(words.size());
    }

private:
    bool isTurkish(QStringView word)
    {
        if (const auto known = m_known.constFind(word); known != m_known.cend())
            return *known;
        const bool turkish = isTurkishWord(word.toString());
        m_known.insert(word, turkish);
        return turkish;
    }

    QHash<QStringView, bool> m_known;
};

bool isSentenceCut(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'.':
    case u'!':
    case u'?':
    case u';':
    case u'(':
    case u')':
        return true;
    default:
        return false;
    }
}

// One sentence of a text: its words without the spaces and tabs around them, the place
// of the cut that ended it (the text's size for the last one), and where it began before
// it was trimmed.
struct Sentence
{
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype cut = 0;
    qsizetype untrimmedStart = 0;
};

bool isSpaceOrTab(QChar c)
{
    // Spaces and tabs all lie in the Basic Multilingual Plane.
    return Unicode::isWhitespace(c.unicode());
}

QList<Sentence> sentences(const QString &text)
{
    QList<Sentence> result;
    qsizetype start = 0;
    for (qsizetype k = 0; k <= text.size(); ++k) {
        if (k < text.size() && !isSentenceCut(text[k]))
            continue;
        qsizetype from = start;
        qsizetype to = k;
        while (from < to && isSpaceOrTab(text[from]))
            ++from;
        while (to > from && isSpaceOrTab(text[to - 1]))
            --to;
        if (to > from)
            result.append(Sentence{from, to - from, k, start});
        start = k + 1;
    }
    return result;
}

bool isEndMark(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

// The chosen sentences as written: each with the marks that end it ("?", "!", "...",
// "?!"), then a line break where the text had one before the next, else a space.
QString asWritten(const QString &text, const QList<Sentence> &all, const QList<qsizetype> &chosen)
{
    QString out;
    qsizetype previousEnd = -1;
    for (const qsizetype index : chosen) {
        const Sentence &sentence = all[index];
        if (previousEnd >= 0) {
            bool lineBreak = false;
            for (qsizetype k = previousEnd; k < sentence.start && !lineBreak; ++k)
                lineBreak = Unicode::isNewline(text[k].unicode());
            out += lineBreak ? u'\n' : u' ';
        }
        qsizetype end = sentence.cut;
        while (end < text.size() && isEndMark(text[end]))
            ++end;
        out += QStringView(text).sliced(sentence.start, sentence.length);
        out += QStringView(text).sliced(sentence.cut, end - sentence.cut);
        previousEnd = end;
    }
    return out;
}

// The folding of `text` for the marker search; ASCII text only changes case.
QString foldedForMarkers(const QString &text)
{
    return isAscii(text) ? text.toLower() : fold(text);
}

} // namespace

const QSet<QString> &turkishLetters()
{
    static const QSet<QString> letters{
        u"ç"_qs, u"ğ"_qs, u"ı"_qs, u"ö"_qs, u"ş"_qs, u"ü"_qs,
        u"Ç"_qs, u"Ğ"_qs, u"İ"_qs, u"Ö"_qs, u"Ş"_qs, u"Ü"_qs,
    };
    return letters;
}

const QSet<QString> &turkishWords()
{
    static const QSet<QString> words{
    u"ve"_qs, u"bir"_qs, u"bu"_qs, u"su"_qs, u"ne"_qs, u"neden"_qs, u"nasil"_qs, u"icin"_qs, u"gibi"_qs,
    u"ama"_qs, u"cok"_qs, u"daha"_qs, u"degil"_qs, u"var"_qs, u"yok"_qs, u"ben"_qs, u"sen"_qs, u"biz"_qs,
    u"siz"_qs, u"onlar"_qs, u"benim"_qs, u"senin"_qs, u"bana"_qs, u"sana"_qs, u"beni"_qs, u"seni"_qs,
    u"mi"_qs, u"mu"_qs, u"misin"_qs, u"musun"_qs, u"miyim"_qs, u"tamam"_qs, u"evet"_qs, u"hayir"_qs,
    u"olur"_qs, u"oldu"_qs, u"olsun"_qs, u"canim"_qs, u"askim"_qs, u"kanka"_qs, u"abi"_qs, u"yarin"_qs,
    u"bugun"_qs, u"dun"_qs, u"simdi"_qs, u"sonra"_qs, u"once"_qs, u"hep"_qs, u"hic"_qs, u"bak"_qs,
    u"bakalim"_qs, u"konusuruz"_qs, u"gorusuruz"_qs, u"seviyorum"_qs, u"istiyorum"_qs, u"diyorum"_qs,
    u"demek"_qs, u"dedim"_qs, u"yani"_qs, u"aslinda"_qs, u"galiba"_qs, u"bence"_qs, u"sakin"_qs, u"deme"_qs,
    u"eglenmene"_qs, u"eglen"_qs, u"iyi"_qs, u"guzel"_qs, u"kotu"_qs, u"geliyorum"_qs, u"gidiyorum"_qs,
    u"geldim"_qs, u"gittim"_qs, u"yaptim"_qs, u"yapiyorum"_qs, u"biliyorum"_qs, u"bilmiyorum"_qs,
    u"ozledim"_qs, u"tesekkurler"_qs, u"tesekkur"_qs, u"sagol"_qs, u"lutfen"_qs, u"merhaba"_qs, u"selam"_qs,
    u"naber"_qs, u"nerede"_qs, u"nereye"_qs, u"zaman"_qs, u"kadar"_qs, u"hala"_qs, u"artik"_qs, u"belki"_qs,
    u"herkes"_qs, u"hersey"_qs, u"seyi"_qs, u"sey"_qs, u"ile"_qs, u"da"_qs, u"de"_qs, u"ki"_qs,
    u"anlatmak"_qs, u"istedigim"_qs, u"gormek"_qs, u"gelmek"_qs, u"gitmek"_qs, u"olmak"_qs, u"soylemek"_qs,
    u"kastettigim"_qs, u"yazmak"_qs,
    };
    return words;
}

const QStringList &turkishSuffixes()
{
    static const QStringList suffixes{
        u"iyorum"_qs, u"iyorsun"_qs, u"iyoruz"_qs, u"acagim"_qs, u"ecegim"_qs, u"misin"_qs, u"lerim"_qs,
        u"larim"_qs, u"sinda"_qs, u"sinde"_qs, u"dikten"_qs, u"mamiz"_qs, u"memiz"_qs,
    };
    return suffixes;
}

const QStringList &intentMarkers()
{
    static const QStringList markers{
        u"demek istedigim"_qs, u"anlatmak istedigim"_qs, u"soylemek istedigim"_qs,
        u"kastettigim"_qs,     u"yani"_qs,               u"turkcesi"_qs,
    };
    return markers;
}

QString fold(const QString &text)
{
    // Composing first lets a decomposed letter ("s" + combining cedilla) fold like the
    // precomposed one. "İ" lower-cases to "i" + combining dot above, which nothing composes.
    QString folded = Unicode::nfc(Unicode::lowercased(text));
    static const std::pair<QString, QString> replacements[] = {
        {u"ı"_qs, u"i"_qs}, {u"ğ"_qs, u"g"_qs}, {u"ş"_qs, u"s"_qs},        {u"ç"_qs, u"c"_qs},
        {u"ö"_qs, u"o"_qs}, {u"ü"_qs, u"u"_qs}, {u"i\u0307"_qs, u"i"_qs},
    };
    for (const auto &[from, to] : replacements)
        folded.replace(from, to);
    return folded;
}

QStringList words(const QString &text)
{
    QStringList result;
    for (const QStringView word : wordViews(text))
        result.append(word.toString());
    return result;
}

double turkishScore(const QString &text)
{
    WordScorer scorer;
    return scorer.score(wordViews(text));
}

namespace {

Split split(const QString &text, bool englishAsWritten)
{
    const QString trimmed = Unicode::trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty())
        return Split{InputMode::check, QString(), QString()};

    // Each sentence's words are scored once; the pieces outlive the scorer's views. The
    // parts are made of the pieces as the code-point trimming gives them (which writes a
    // lone surrogate as U+FFFD).
    const QList<Sentence> pieces = sentences(trimmed);
    QStringList texts;
    texts.reserve(pieces.size());
    for (const Sentence &piece : pieces)
        texts.append(Unicode::trimmedWhitespace(trimmed.sliced(piece.untrimmedStart, piece.cut - piece.untrimmedStart)));
    WordScorer scorer;
    QStringList turkish;
    QStringList english;
    QList<qsizetype> englishAt;
    for (qsizetype k = 0; k < texts.size(); ++k) {
        const QList<QStringView> sentenceWords = wordViews(texts[k]);
        const double score = scorer.score(sentenceWords);
        if (score >= turkishFrom)
            turkish.append(texts[k]);
        if (score < englishBelow && sentenceWords.size() >= 2) {
            english.append(texts[k]);
            englishAt.append(k);
        }
    }

    const QString joiner = QStringLiteral(". ");
    if (!english.isEmpty()) {
        bool mixed = !turkish.isEmpty();
        if (!mixed) {
            const QString folded = foldedForMarkers(trimmed);
            for (const QString &phrase : intentMarkers())
                mixed = mixed || folded.contains(phrase);
        }
        if (mixed) {
            return Split{InputMode::mixed,
                         englishAsWritten ? asWritten(trimmed, pieces, englishAt) : english.join(joiner),
                         turkish.join(joiner)};
        }
    }
    if (scorer.score(wordViews(trimmed)) >= turkishFrom)
        return Split{InputMode::say, QString(), trimmed};
    return Split{InputMode::check, trimmed, QString()};
}

} // namespace

Split detect(const QString &text)
{
    return split(text, false);
}

Split detectAsWritten(const QString &text)
{
    return split(text, true);
}

} // namespace LanguageDetector
