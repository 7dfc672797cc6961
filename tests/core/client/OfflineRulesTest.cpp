/*
 * Checks the offline answers: the rule pass for English text, the say pass for Turkish text, and
 * respond, which picks the way to answer from the language it detects. The larger checks are
 * table-driven: a _data function fills rows, and QTest runs the function of the same name once per
 * row. The native language is process-wide and decides whether some Turkish notes appear, so init
 * sets it to Turkish before each run, and a scope object changes it inside single tests. The
 * expected texts also pin the order in which rules and phrases apply.
 */
#include "core/client/OfflineRules.h"
#include "core/text/NativeLanguage.h"
#include "core/text/RuleCatalog.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

namespace {

// The explanations of the eleven rules, as the user reads them.
struct Explanation
{
    const char16_t *tr;
    const char16_t *en;
};

const Explanation kPastTense{u"Geçmişten bahsediyorsun, fiil de geçmiş olmalı: go → went. Türkçedeki \"gittim\" gibi.",
                             u"You are talking about the past, so the verb is past too: go → went."};
const Explanation kAgeThird{u"Yaş söylerken have değil be kullanılır: she is 25 years old.",
                            u"For age, use be, not have: she is 25 years old."};
const Explanation kAgeFirst{u"Yaş söylerken have değil be kullanılır: I am 25 years old.",
                            u"For age, use be, not have: I am 25 years old."};
const Explanation kToInfinitive{u"want, need, try'dan sonra hep \"to\" + fiil gelir: want to learn.",
                                u"After want, need and try, always use \"to\" + verb: want to learn."};
const Explanation kHopeToSee{
    u"\"Seni bekliyorum\" İngilizcede \"hope to see you\" diye söylenir; \"waiting to you\" doğal değil.",
    u"To say you want to meet someone, use \"hope to see you\". \"waiting to you\" sounds wrong."};
const Explanation kEveryone{u"\"Herkes\" = everyone. \"every\"den sonra çoğul gelmez.",
                            u"\"Everyone\" means all people. Don't use a plural after \"every\"."};
const Explanation kToldMe{u"Birine bir şey söylemek: tell someone. Geçmişte: told me.",
                          u"To say something to a person, use tell: told me."};
const Explanation kInversion{u"Soru sorarken are başa gelir: are you coming?",
                             u"In questions, are comes first: are you coming?"};
const Explanation kPassive{u"Edilgen yapı: be + 3. hal. Geçmişte: was cancelled.",
                           u"Passive voice: be + past participle: was cancelled."};
// Rules 10 and 11 share this text, so ten constants serve eleven rules.
const Explanation kArticle{u"Belirli bir yer olan ofis için \"the\" gerekir: to the office.",
                           u"Use \"the\" for a place you both know: to the office."};

// No length is passed, so fromUtf16 reads up to the terminating zero; the argument must be
// null-terminated, as u"" literals are.
QString str(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Restores the process-wide native language after a test that changes it.
struct NativeLanguageScope
{
    // The member initializer runs before the constructor's body, so it reads the old language
    // before setCurrent replaces it.
    NativeLanguage saved = NativeLanguage::current();
    explicit NativeLanguageScope(NativeLanguage language) { NativeLanguage::setCurrent(language); }
    // A failed QVERIFY or QCOMPARE returns from the test early; restoring in the destructor covers
    // that path too.
    ~NativeLanguageScope() { NativeLanguage::setCurrent(saved); }
};

} // namespace

// QTest stores column values as meta types, so InputMode must be declared at global scope before
// addColumn and QFETCH use it.
Q_DECLARE_METATYPE(InputMode)

class OfflineRulesTest : public QObject
{
    Q_OBJECT

    void addRule(const char *name, const char16_t *text, const char16_t *corrected, const char16_t *wrong,
                 const char16_t *fix, const char *category, const Explanation &explanation)
    {
        // The values are streamed in the order of the addColumn calls in rulePass_data; a new
        // column there needs a value here and in addUnchanged.
        QTest::newRow(name) << str(text) << str(corrected) << str(wrong) << str(fix) << QString::fromLatin1(category)
                            << str(explanation.tr) << str(explanation.en);
    }
    // The text is its own expected correction, and the empty "wrong" column tells rulePass to
    // expect no mistake at all.
    void addUnchanged(const char *name, const char16_t *text)
    {
        QTest::newRow(name) << str(text) << str(text) << QString() << QString() << QString() << QString() << QString();
    }

private Q_SLOTS:
    // QTest calls init before every test function and every data row, so a row never depends on
    // the language an earlier one left. Turkish is needed because the rows expect explanationTR to
    // be filled.
    void init() { NativeLanguage::setCurrent(NativeLanguage::tr); }

    void tablesHaveTheirRows()
    {
        QCOMPARE(OfflineRules::rules().size(), 11);
        QCOMPARE(OfflineRules::phrases().size(), 12);
        int requiring = 0;
        // has_value() adds 1 for a rule with an extra required pattern and 0 otherwise, so the sum
        // counts such rules.
        for (const auto &rule : OfflineRules::rules())
            requiring += rule.requiresPattern.has_value();
        QCOMPARE(requiring, 1);
    }

    // Every category an offline answer gives has its label in the catalogue.
    void categoriesHaveLabels()
    {
        QStringList categories{u"word-choice"_qs}; // the mixed answer's own mistake
        for (const auto &rule : OfflineRules::rules())
            categories.append(rule.category);
        for (const QString &category : categories)
            QVERIFY2(RuleCatalog::allKeys().contains(category), qPrintable(category));
    }

    // Rows are numbered by the rule they exercise. Each rule has rows that it changes, and nearly
    // all have close misses that must stay untouched, so a pattern that is loosened or tightened
    // fails here by name.
    void rulePass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QString>("wrong"); // empty: no mistake
        QTest::addColumn<QString>("fix");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("explanationTR");
        QTest::addColumn<QString>("explanationEN");

        // 1: go -> went, only with a time word somewhere in the text
        addRule("1 past with yesterday, then 11", u"Yesterday I go to office", u"Yesterday I went to the office",
                u"I go", u"I went", "tense.past-simple", kPastTense);
        // Matching ignores case, but the subject is copied as written: THEY stays in capitals
        // while the verb becomes a lower-case "went".
        addRule("1 keeps the subject's case", u"THEY GO home 2 days ago", u"THEY went home 2 days ago", u"THEY GO",
                u"THEY went", "tense.past-simple", kPastTense);
        // The reported wrong text keeps the three spaces of the input, and the fix has a single
        // one.
        addRule("1 across spaces, 'last'", u"we   go there last week", u"we went there last week", u"we   go",
                u"we went", "tense.past-simple", kPastTense);
        // Without a time word rule 1 stays out, so "go" survives and rule 10 becomes the first to
        // match; its mistake is the one reported.
        addRule("1 without a time word: 10 instead", u"I go to office", u"I go to the office", u"go to office",
                u"go to the office", "article.missing", kArticle);
        // Word boundaries matter: "go" must not match inside "going", nor "last" inside "Lastly"
        // in the next row.
        addUnchanged("1 'going' is another word", u"Yesterday I going home");
        addUnchanged("1 'lastly' is no time word", u"Lastly I go home");

        // 2: age with have/has after she, he, it
        addRule("2 she have", u"She have 25 years old", u"She is 25 years old", u"She have 25 years old",
                u"She is 25 years old", "verb.be-age", kAgeThird);
        addRule("2 he has, one year", u"he has 1 year old now", u"he is 1 years old now", u"he has 1 year old",
                u"he is 1 years old", "verb.be-age", kAgeThird);
        // A number after "has" is not enough; the words for an age must follow it.
        addUnchanged("2 not an age", u"She has 25 cats");

        // 3: age with have after i, you, we, they: am after I, are after the others
        addRule("3 I have", u"I have 30 years old", u"I am 30 years old", u"I have 30 years old",
                u"I am 30 years old", "verb.be-age", kAgeFirst);
        // The verb depends on the subject: "I" gives "am" above, while "they" gives "are" here.
        addRule("3 they have", u"they have 30 years old", u"they are 30 years old", u"they have 30 years old",
                u"they are 30 years old", "verb.be-age", kAgeFirst);
        addRule("3 You HAVE", u"You HAVE 2 year old", u"You are 2 years old", u"You HAVE 2 year old",
                u"You are 2 years old", "verb.be-age", kAgeFirst);
        addUnchanged("3 'has' after I is not this rule", u"I has 30 years old");
        addUnchanged("3 no 'old'", u"I have 30 years");

        // 4: to before the verb after want, need, try, wanna; only the first match
        addRule("4 first match only", u"I want learn and need go", u"I want to learn and need go", u"want learn",
                u"want to learn", "verb.to-infinitive", kToInfinitive);
        addRule("4 wanna", u"wanna eat?", u"wanna to eat?", u"wanna eat", u"wanna to eat", "verb.to-infinitive",
                kToInfinitive);
        // The word after "want" is "to" here, and it must not be taken for the verb, or the result
        // would be "want to to learn".
        addUnchanged("4 'to' is already there", u"I want to learn");
        addUnchanged("4 'learning' is another word", u"I want learning");

        // 5
        addRule("5 I'm waiting, a sentence's capital kept", u"I'm waiting to you!", u"Hope to see you!",
                u"I'm waiting to you", u"Hope to see you", "word-choice", kHopeToSee);
        addRule("5 within a sentence", u"So I'm waiting to you", u"So hope to see you", u"I'm waiting to you",
                u"hope to see you", "word-choice", kHopeToSee);
        addRule("5 after a full stop", u"Bye. I'm waiting to you", u"Bye. Hope to see you", u"I'm waiting to you",
                u"Hope to see you", "word-choice", kHopeToSee);
        // A line break starts a sentence as a full stop does, even though the line before ends in
        // a comma.
        addRule("5 on a new line", u"Dear Ann,\nI'm waiting to you", u"Dear Ann,\nHope to see you",
                u"I'm waiting to you", u"Hope to see you", "word-choice", kHopeToSee);
        // At the start of the text, but written in lower case: the replacement stays lower case as
        // well. A capital needs both the sentence start and a capital in the match.
        addRule("5 im waiting", u"im waiting to you", u"hope to see you", u"im waiting to you", u"hope to see you",
                "word-choice", kHopeToSee);
        addUnchanged("5 'I am waiting' is not this rule", u"I am waiting to you");

        // 6
        addRule("6 every people", u"Every people love it", u"Everyone love it", u"Every people", u"Everyone",
                "word-choice", kEveryone);
        // The first letter of the match sets the case of the replacement: "Every" gives "Everyone"
        // and "every" gives "everyone".
        addRule("6 the writer's lower case kept", u"every people love it", u"everyone love it", u"every people",
                u"everyone", "word-choice", kEveryone);
        addUnchanged("6 every person", u"every person loves it");

        // 7
        addRule("7 say me", u"she say me the truth", u"she told me the truth", u"say me", u"told me", "verb.form",
                kToldMe);
        // "me" must be a whole word, otherwise "say more" would match its first two letters.
        addUnchanged("7 say more", u"say more");

        // 8: only at the start of the whole text, up to the last question mark
        addRule("8 question", u"You are coming tomorrow?", u"Are you coming tomorrow?", u"You are coming tomorrow?",
                u"Are you coming tomorrow?", "question.inversion", kInversion);
        // The leading spaces belong to the match and are dropped from the fix. The capital is
        // taken from "You", not from the first character, which is a space.
        addRule("8 leading spaces before a capital", u"  You are ready?", u"Are you ready?", u"  You are ready?",
                u"Are you ready?", "question.inversion", kInversion);
        addRule("8 leading spaces are part of the match", u"  you are ok?", u"are you ok?", u"  you are ok?",
                u"are you ok?", "question.inversion", kInversion);
        addUnchanged("8 not at the start", u"So you are coming?");
        addUnchanged("8 no question mark", u"You are coming tomorrow.");
        // The rule is tied to the start of the text and not of a line, so a question on the second
        // line is left alone.
        addUnchanged("8 another second line", u"Hi\nyou are ready?");

        // 9
        addRule("9 is cancel", u"The meeting is cancel", u"The meeting was cancelled", u"is cancel", u"was cancelled",
                "verb.form", kPassive);
        // "cancel" must end there; otherwise "cancelled" would match and get its ending twice.
        addUnchanged("9 already right", u"The meeting is cancelled");

        // 10, 11
        addRule("10 go to office", u"We go to office", u"We go to the office", u"go to office", u"go to the office",
                "article.missing", kArticle);
        // Rule 11 is tested alone here; in the first row it fires on a "went" that rule 1 has just
        // produced.
        addRule("11 went to office", u"He went to office", u"He went to the office", u"went to office",
                u"went to the office", "article.missing", kArticle);
        addUnchanged("10 offices", u"We go to offices");

        addUnchanged("nothing known", u"Hello there, how is it going?");
        // Empty input is valid: the result is an empty correction with status ok and no mistake.
        addUnchanged("empty", u"");
    }

    // Compares every field of the result, not just the correction, because the rule pass must
    // leave the fields of the other answers empty, such as chunk and nudge.
    void rulePass()
    {
        QFETCH(QString, text);
        QFETCH(QString, corrected);
        QFETCH(QString, wrong);
        QFETCH(QString, fix);
        QFETCH(QString, category);
        QFETCH(QString, explanationTR);
        QFETCH(QString, explanationEN);

        const CorrectionResult result = OfflineRules::rulePass(text);
        QCOMPARE(result.status, CorrectionResult::Status::ok);
        QCOMPARE(result.mode, InputMode::check);
        QCOMPARE(result.corrected, corrected);
        QVERIFY(!result.chunk);
        QVERIFY(!result.nudge);
        QVERIFY(result.filledWords.isEmpty());
        QVERIFY(result.otherFixes.isEmpty());
        QVERIFY(result.didYouMean.isEmpty());
        QVERIFY(!result.meaningTR);
        // A row without a mistake ends here; the remaining columns are empty and have nothing to
        // be compared with.
        if (wrong.isEmpty()) {
            QVERIFY(!result.mistake);
            return;
        }
        // QVERIFY returns from the test on failure, which keeps the next line from dereferencing
        // an empty optional.
        QVERIFY(result.mistake);
        QCOMPARE(*result.mistake, Mistake(wrong, fix, category, explanationTR, explanationEN));
    }

    // With another native language the rule still fires and the English explanation stays, but the
    // Turkish one is left empty.
    void ruleMistakeWithoutTurkishNative()
    {
        NativeLanguageScope german(NativeLanguage::de);
        const CorrectionResult result = OfflineRules::rulePass(u"She have 25 years old"_qs);
        QVERIFY(result.mistake);
        QCOMPARE(result.mistake->explanationTR, QString());
        QCOMPARE(result.mistake->explanationEN, str(kAgeThird.en));
    }

    // The rows show how an answer is built. A comma, full stop, exclamation mark or line break
    // cuts the text into pieces. Phrases found in one piece are joined with a comma and a space,
    // the pieces themselves with a space only, and emoji go to the end.
    void sayPass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QStringList>("chunk"); // english, turkish, noteTR, noteEN; empty: none

        const QString tr1 = u"Sohbeti kapatırken kullan."_qs, en1 = u"Use it to end a chat."_qs;
        // Two pieces, cut at the comma, give two phrases joined by a space. Both phrases have a
        // chunk; the first piece supplies it, and its Turkish side is that piece as the user typed
        // it, without the emoji.
        QTest::newRow("1 + 2 with an emoji")
            << u"yarin konusuruz, seni ozledim 😊"_qs << u"Talk to you tomorrow I miss you 😊"_qs
            << QStringList{u"Talk to you tomorrow"_qs, u"yarin konusuruz"_qs, tr1, en1};
        // Spelling with or without Turkish letters finds the same phrase, but the chunk's Turkish
        // side keeps the user's own letters.
        QTest::newRow("1 second wording, Turkish letters")
            << u"Yarın konuşalım"_qs << u"Talk to you tomorrow"_qs
            << QStringList{u"Talk to you tomorrow"_qs, u"Yarın konuşalım"_qs, tr1, en1};
        QTest::newRow("2") << u"özledim seni"_qs << u"I miss you"_qs
                           << QStringList{u"I miss you"_qs, u"özledim seni"_qs, u"Özlediğini söylemenin en doğal yolu."_qs,
                                          u"The most natural way to say it."_qs};
        QTest::newRow("3") << u"seninle konuşmak çok güzel"_qs << u"It's always a pleasure talking to you"_qs
                           << QStringList{u"It's always a pleasure talking to you"_qs, u"seninle konuşmak çok güzel"_qs,
                                          u"Sıcak bir kapanış cümlesi."_qs, u"A warm way to close a chat."_qs};
        QTest::newRow("3 second wording")
            << u"seninle konusmak guzel"_qs << u"It's always a pleasure talking to you"_qs
            << QStringList{u"It's always a pleasure talking to you"_qs, u"seninle konusmak guzel"_qs,
                           u"Sıcak bir kapanış cümlesi."_qs, u"A warm way to close a chat."_qs};
        const QStringList chunk4{u"Hope to see you in Istanbul one day"_qs, u"istanbulda gorusuruz"_qs,
                                 u"\"Hope to see you in … one day\": bir gün buluşmak istediğini söyler."_qs,
                                 u"\"Hope to see you in … one day\" says you want to meet."_qs};
        // One piece matches two phrases, since "gorusuruz" is also a phrase of its own. Both are
        // put out, joined by a comma, and the chunk comes from the first.
        QTest::newRow("4 and 10 in table order") << u"istanbulda gorusuruz"_qs
                                                 << u"Hope to see you in Istanbul one day, See you"_qs << chunk4;
        QTest::newRow("4 second wording")
            << u"İstanbulda görmek"_qs << u"Hope to see you in Istanbul one day"_qs
            << QStringList{u"Hope to see you in Istanbul one day"_qs, u"İstanbulda görmek"_qs, chunk4[2], chunk4[3]};
        QTest::newRow("5") << u"iyi eğlenceler"_qs << u"Enjoy yourself"_qs
                           << QStringList{u"Enjoy yourself"_qs, u"iyi eğlenceler"_qs,
                                          u"Birine iyi vakit geçirmesini dilerken."_qs, u"Wish someone a good time."_qs};
        QTest::newRow("5 second wording")
            << u"eglenmene bak"_qs << u"Enjoy yourself"_qs
            << QStringList{u"Enjoy yourself"_qs, u"eglenmene bak"_qs, u"Birine iyi vakit geçirmesini dilerken."_qs,
                           u"Wish someone a good time."_qs};
        QTest::newRow("6") << u"sakın bunu deme"_qs << u"Don't ever say that"_qs
                           << QStringList{u"Don't ever say that"_qs, u"sakın bunu deme"_qs,
                                          u"Birini nazikçe durdururken."_qs, u"To gently stop someone."_qs};
        // The user wrote "canim" first, yet "babe" ends the answer in lower case. An empty list in
        // the chunk column means that no chunk is expected.
        QTest::newRow("7 and 11: babe comes last") << u"canim iyi geceler"_qs << u"Good night, babe"_qs
                                                   << QStringList();
        QTest::newRow("8") << u"nasılsın"_qs << u"How are you?"_qs << QStringList();
        // Each sentence is looked up by itself, so three wordings of the same phrase give it three
        // times instead of once.
        QTest::newRow("9, three wordings, three sentences")
            << u"teşekkürler. tesekkur ederim! sağol"_qs << u"Thanks Thanks Thanks"_qs << QStringList();
        QTest::newRow("10") << u"görüşürüz"_qs << u"See you"_qs << QStringList();
        // With nothing before it, the word opens the answer and gets a capital, unlike in the row
        // for 7 and 11.
        QTest::newRow("11 alone is capitalised") << u"aşkım"_qs << u"Babe"_qs << QStringList();
        // Unicode gives digits and # the Emoji property, so a test of that property alone would
        // wrongly carry "1" and "#" into the answer.
        QTest::newRow("12, a lone digit is no emoji") << u"tamam 1 #"_qs << u"OK"_qs << QStringList();
        // The first piece gives "OK" without a chunk, so the search goes on and takes the chunk
        // from the second piece.
        QTest::newRow("chunk from the first piece that has one")
            << u"tamam\nseni ozledim"_qs << u"OK I miss you"_qs
            << QStringList{u"I miss you"_qs, u"seni ozledim"_qs, u"Özlediğini söylemenin en doğal yolu."_qs,
                           u"The most natural way to say it."_qs};
        // The comma in the expected text shows that both phrases were found in one piece: "How are
        // you?" keeps its own mark and ", OK" follows it.
        QTest::newRow("question mark splits nothing")
            << u"nasilsin? tamam"_qs << u"How are you?, OK"_qs << QStringList();
        // Both are sequences of several code points: a digit with its keycap marks, and two
        // regional indicators. They must be kept whole, and the space between them is dropped.
        QTest::newRow("keycap and flag are emoji")
            << u"tamam 1️⃣ 🇹🇷"_qs << u"OK 1️⃣🇹🇷"_qs << QStringList();
        const QStringList fallbackNotes{u"Kısa ve samimi bir kapanış."_qs, u"A short, friendly way to end a chat."_qs};
        // The chunk's English side is only "talk soon", a part of the answer, and its Turkish side
        // is the whole input.
        QTest::newRow("no known phrase: the fallback")
            << u"bugün hava çok güzel"_qs << u"Sounds good, talk soon"_qs
            << QStringList{u"talk soon"_qs, u"bugün hava çok güzel"_qs, fallbackNotes[0], fallbackNotes[1]};
        // Blank input takes the same way, and the chunk's Turkish side is the two spaces,
        // untrimmed.
        QTest::newRow("blank: the fallback")
            << u"  "_qs << u"Sounds good, talk soon"_qs
            << QStringList{u"talk soon"_qs, u"  "_qs, fallbackNotes[0], fallbackNotes[1]};
        // The wave is followed by a skin tone modifier, which must stay attached to it. The
        // fallback's chunk keeps the emoji in its Turkish side, unlike a phrase's chunk.
        QTest::newRow("fallback keeps the emoji")
            << u"merhaba 👋🏽"_qs << u"Sounds good, talk soon 👋🏽"_qs
            << QStringList{u"talk soon"_qs, u"merhaba 👋🏽"_qs, fallbackNotes[0], fallbackNotes[1]};
    }

    void sayPass()
    {
        QFETCH(QString, text);
        QFETCH(QString, corrected);
        QFETCH(QStringList, chunk);

        const CorrectionResult result = OfflineRules::sayPass(text);
        QCOMPARE(result.status, CorrectionResult::Status::ok);
        QCOMPARE(result.mode, InputMode::say);
        QCOMPARE(result.corrected, corrected);
        QVERIFY(!result.mistake);
        // The say pass gives the same nudge on every row, for known phrases and the fallback
        // alike.
        QCOMPARE(result.nudge, std::optional<QString>(u"Next time, try the first words in English."_qs));
        QVERIFY(result.filledWords.isEmpty());
        if (chunk.isEmpty()) {
            QVERIFY(!result.chunk);
            return;
        }
        QVERIFY(result.chunk);
        // The list's order is the constructor's order: English, Turkish, Turkish note, English
        // note. A row must therefore have either four entries or none.
        QCOMPARE(*result.chunk, Chunk(chunk[0], chunk[1], chunk[2], chunk[3]));
    }

    // Phrase and fallback differ on purpose in this test: under a Japanese native language the
    // phrase's Turkish note is empty.
    void chunkNotesWithoutTurkishNative()
    {
        NativeLanguageScope japanese(NativeLanguage::ja);
        const CorrectionResult phrase = OfflineRules::sayPass(u"seni ozledim"_qs);
        QCOMPARE(*phrase.chunk, Chunk(u"I miss you"_qs, u"seni ozledim"_qs, QString(), u"The most natural way to say it."_qs));
        // The fallback's note keeps its Turkish text.
        const CorrectionResult fallback = OfflineRules::sayPass(u"merhaba"_qs);
        QCOMPARE(fallback.chunk->noteTR, u"Kısa ve samimi bir kapanış."_qs);
    }

    // The input mode that the language detector finds chooses the pass.
    void respondChoosesByMode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<InputMode>("mode");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QStringList>("mistake"); // wrong, fix, category, TR, EN; empty: none
        QTest::addColumn<bool>("chunk");

        const QString wordChoiceTR = u"Ne demek istediğine göre en doğal hali bu."_qs;
        const QString wordChoiceEN = u"This is the natural way to say what you meant."_qs;
        // InputMode is spelled out so that the streamed value has exactly the column's type; QTest
        // checks this when the row is filled.
        QTest::newRow("check") << u"Yesterday I go to office"_qs << InputMode(InputMode::check)
                               << u"Yesterday I went to the office"_qs
                               << QStringList{u"I go"_qs, u"I went"_qs, u"tense.past-simple"_qs, str(kPastTense.tr),
                                              str(kPastTense.en)}
                               << false;
        QTest::newRow("say") << u"yarin konusuruz, seni ozledim 😊"_qs << InputMode(InputMode::say)
                             << u"Talk to you tomorrow I miss you 😊"_qs << QStringList() << true;
        // "want learn" matches rule 4 in the English sentence, so the answer is that sentence
        // corrected and the Turkish part is dropped.
        QTest::newRow("mixed, a rule matches the English part")
            << u"I want learn English. seni çok özledim canım"_qs << InputMode(InputMode::mixed)
            << u"I want to learn English."_qs
            << QStringList{u"want learn"_qs, u"want to learn"_qs, u"verb.to-infinitive"_qs, str(kToInfinitive.tr),
                           str(kToInfinitive.en)}
            << false;
        QTest::newRow("mixed, a chunk phrase in the Turkish part")
            << u"I am missing you so much. seni özledim canım"_qs << InputMode(InputMode::mixed) << u"I miss you"_qs
            << QStringList{u"I am missing you so much."_qs, u"I miss you"_qs, u"word-choice"_qs, wordChoiceTR,
                           wordChoiceEN}
            << false;
        // "tamam" and "görüşürüz" are known phrases, but neither has a chunk, so they do not
        // replace the user's English, which comes back unchanged and without a mistake.
        QTest::newRow("mixed, only phrases that are no chunk")
            << u"See you later then. tamam canım görüşürüz"_qs << InputMode(InputMode::mixed)
            << u"See you later then."_qs << QStringList() << false;
    }

    void respondChoosesByMode()
    {
        QFETCH(QString, text);
        QFETCH(InputMode, mode);
        QFETCH(QString, corrected);
        QFETCH(QStringList, mistake);
        QFETCH(bool, chunk);

        // The request always says check, so the say and mixed rows pass only if respond takes the
        // mode from the text and not from the request.
        const CorrectRequest request(text, Level::b1, ExplainLanguage::native, u"casual"_qs, InputMode::check);
        const CorrectionResult result = OfflineRules::respond(request);
        QCOMPARE(result.mode, mode);
        QCOMPARE(result.corrected, corrected);
        QCOMPARE(result.chunk.has_value(), chunk);
        QCOMPARE(result.mistake.has_value(), !mistake.isEmpty());
        // The equality above has already matched presence with the row, so the five list entries
        // exist whenever this branch is taken.
        if (result.mistake)
            QCOMPARE(*result.mistake, Mistake(mistake[0], mistake[1], mistake[2], mistake[3], mistake[4]));
    }

    // A mixed text's answer is its English sentences as they were written: what a paste
    // puts back keeps their end marks and line breaks, and begins no sentence that the
    // writer did not begin.
    void mixedAnswerKeepsTheEnglishAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("corrected");
        QTest::newRow("final full stop") << u"Bu İngilizce cümle çok zor. English is hard."_qs
                                         << u"English is hard."_qs;
        QTest::newRow("Turkish last") << u"English is hard. Bu cümle çok zor."_qs << u"English is hard."_qs;
        // The question mark has to stay with the English part before the rules run: rule 8 does
        // nothing without one, and "You are" would not be turned round.
        QTest::newRow("question mark, and the rule that needs it")
            << u"You are coming tomorrow? Yarın görüşürüz."_qs << u"Are you coming tomorrow?"_qs;
        // A run of marks such as "?!" belongs to its sentence as a whole.
        QTest::newRow("several marks") << u"Is it really that hard?! Bence değil..."_qs
                                       << u"Is it really that hard?!"_qs;
        QTest::newRow("two English sentences") << u"I like it. Çok güzel bence. It is nice!"_qs
                                               << u"I like it. It is nice!"_qs;
        // The parentheses go together with the Turkish inside them, and one space remains between
        // "English" and "every". The rule then works on the joined sentence.
        QTest::newRow("Turkish inside parentheses")
            << u"I want learn English (bence çok önemli) every day."_qs << u"I want to learn English every day."_qs;
        // Removing the middle line leaves one line break, not two, between the English sentences.
        QTest::newRow("line breaks") << u"I want learn English.\nBu çok zor.\nIt is hard!"_qs
                                     << u"I want to learn English.\nIt is hard!"_qs;
        QTest::newRow("no mark at the end") << u"English is hard\nbu çok zor"_qs << u"English is hard"_qs;
    }
    void mixedAnswerKeepsTheEnglishAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(QString, corrected);
        const CorrectRequest request(text, Level::b1, ExplainLanguage::native, u"casual"_qs, InputMode::check);
        const CorrectionResult result = OfflineRules::respond(request);
        // Checked first, because a text detected as pure English or Turkish would take another way
        // and say nothing about how sentences are kept.
        QCOMPARE(result.mode, InputMode::mixed);
        QCOMPARE(result.corrected, corrected);
    }

    // The mistake built from a phrase keeps its Turkish explanation under a Korean native language
    // and with English explanations requested. A rule's mistake differs: its Turkish text is empty
    // when the native language is not Turkish.
    void mixedWordChoiceKeepsTurkishWhateverTheNativeLanguage()
    {
        NativeLanguageScope korean(NativeLanguage::ko);
        const CorrectRequest request(u"I am missing you so much. seni özledim canım"_qs, Level::b1,
                                     ExplainLanguage::en, u"casual"_qs, InputMode::check);
        const CorrectionResult result = OfflineRules::respond(request);
        QVERIFY(result.mistake);
        QCOMPARE(result.mistake->explanationTR, u"Ne demek istediğine göre en doğal hali bu."_qs);
    }

    void phraseLookupIsFoldedContainmentInTableOrder()
    {
        // The capitals and Turkish letters of the first word are folded before the search, and
        // "tamam" is found inside "tamamdır". "See you" comes second although its word stands
        // first in the text, and once although it occurs twice.
        const auto found = OfflineRules::findPhrases(u"GÖRÜŞÜRÜZ istanbulda gorusuruz tamamdır"_qs);
        QStringList english;
        for (const auto &phrase : found)
            english.append(phrase.english);
        // The extra parentheses are needed because the preprocessor would split the macro's
        // arguments at the commas inside the braces.
        QCOMPARE(english, (QStringList{u"Hope to see you in Istanbul one day"_qs, u"See you"_qs, u"OK"_qs}));
    }
};

FEXLO_TEST(OfflineRulesTest)

#include "OfflineRulesTest.moc"
