/*
 * Checks how a finished correction is turned into the texts and styled HTML that the panel's
 * result view shows. Most tests build a CorrectionResult with make, wrap it in a PanelRunState
 * with run, hand that to a ResultViewModel and compare its getters with the row's expected
 * columns; the static rich-text functions are also called directly with tokens or a phrase. The
 * current NativeLanguage is shared by the tests, so init puts it back to Turkish before each run.
 * The Listen test adds a speech player on a fake clock and steps it by hand.
 */
#include "app/panel/ResultViewModel.h"
#include "core/text/NativeLanguage.h"
#include "core/text/RuleCatalog.h"
#include "tests/app/speech/SpeechFakes.h"
#include "tests/support/TestRegistry.h"

#include <QRegularExpression>
#include <QSignalSpy>

namespace {
using Status = CorrectionResult::Status;

// Takes the parts that the constructor accepts and leaves its sixth argument empty. Alternatives,
// other fixes and the meaning are not parameters: a test that needs them sets didYouMean,
// otherFixes or meaningTR on the returned result before passing it to run.
CorrectionResult make(Status status, InputMode mode, const QString &corrected, std::optional<Mistake> mistake = std::nullopt,
                      std::optional<Chunk> chunk = std::nullopt, std::optional<QString> nudge = std::nullopt)
{
    return CorrectionResult(status, mode, corrected, std::move(mistake), std::move(chunk), {}, std::move(nudge));
}

PanelRunState run(CorrectionResult result, const QString &input = QStringLiteral("i goed home"))
{
    PanelRunState state;
    state.phase = PanelPhase::done;
    state.input = input;
    // The diff has to be taken before the next line moves the result into the state; afterwards
    // result.corrected would be in a moved-from state.
    state.diffTokens = WordDiff::diff(input, result.corrected);
    state.result = std::move(result);
    return state;
}

// The wrong text comes first, then the fix, the rule category, the Turkish explanation and the
// English one. Tests compare against these fields, and also expect the words goed and went
// literally, as in the lesson title "goed → went".
const Mistake goed(QStringLiteral("goed"), QStringLiteral("went"), QStringLiteral("verb-tense"),
                   QStringLiteral("go fiilinin geçmiş hali went."), QStringLiteral("The past of go is went."));
// The tests find colours by their exact rgba text: the first is expected on an underlined fix
// word, the third on other added words, and the last must stay equal to the numbers in
// yellowUnderline. Changing one of these here means changing the expected strings too.
const ResultViewModel::Colors colors{QColor(0, 0, 0), QColor(128, 128, 128), QColor(0, 128, 0), QColor(255, 204, 0),
                                     QColor(255, 214, 10)};
// The style that ends a span underlined in the colours' underline colour.
const QString yellowUnderline = QStringLiteral("text-decoration:underline; text-decoration-color:rgba(255,214,10,1.000)");
} // namespace

// Lets the data tables keep these types in their columns, where values are stored by meta type and
// fetched back by QFETCH.
Q_DECLARE_METATYPE(PanelRunState)
Q_DECLARE_METATYPE(std::optional<int>)

class ResultViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row, not once per class. A row that switches the
    // language, or that stops early at a failed comparison, therefore can't leak its language into
    // the next one; the expected Turkish texts below depend on that.
    void init() { NativeLanguage::setCurrent(NativeLanguage::tr); }

    void rows_data()
    {
        QTest::addColumn<PanelRunState>("state");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QString>("lessonTitle");
        // The input still differs from the corrected text here, yet the header is "Your message"
        // and not "Suggestion": these depend on there being a mistake or alternatives, not on the
        // diff having changes.
        QTest::newRow("clean check")
            << run(make(Status::ok, InputMode::check, QStringLiteral("I went home.")))
            << "Your message" << "Looks good. Nothing to fix." << "";
        QTest::newRow("nudge with text shows the nudge")
            << run(make(Status::nudge, InputMode::check, QStringLiteral("I went home."), std::nullopt, std::nullopt,
                        QStringLiteral("Try a full sentence.")))
            << "Your message" << "Try a full sentence." << "";
        // A nudge status without its text must not fall back to "Looks good. Nothing to fix.", so
        // the closing line is empty.
        QTest::newRow("nudge without text: no closing line")
            << run(make(Status::nudge, InputMode::check, QStringLiteral("I went home."))) << "Your message" << "" << "";
        // Alternatives count as something to suggest: they change the header and silence the
        // closing line although the status is ok and there is no mistake. The lesson title stays
        // empty, since it needs a mistake or a chunk.
        auto alternatives = make(Status::ok, InputMode::check, QStringLiteral("I went home."));
        alternatives.didYouMean = {{QStringLiteral("past"), QStringLiteral("I went home."), std::nullopt}};
        QTest::newRow("alternatives without a mistake") << run(alternatives) << "Suggestion" << "" << "";
        // Both lessons are possible here and only one title is shown. The mistake wins, so the
        // title is "goed → went" and the chunk's "go home" does not appear in it.
        QTest::newRow("mistake and chunk: the mistake lesson")
            << run(make(Status::ok, InputMode::check, QStringLiteral("I went home."), goed,
                        Chunk(QStringLiteral("go home"), QStringLiteral("eve gitmek"), QString(), QString())))
            << "Suggestion" << "" << "goed → went";
        // The header names the current native language, which init has set to Turkish.
        QTest::newRow("say mode")
            << run(make(Status::ok, InputMode::say, QStringLiteral("I went home.")), QStringLiteral("eve gittim"))
            << "Say it · you wrote in Turkish" << "Looks good. Nothing to fix." << "";
        QTest::newRow("mixed mode")
            << run(make(Status::ok, InputMode::mixed, QStringLiteral("I went home.")))
            << "Suggestion · fixed toward what you meant" << "Looks good. Nothing to fix." << "";
    }
    void rows()
    {
        QFETCH(PanelRunState, state);
        ResultViewModel model(nullptr);
        // QTEST compares the value with the column of that name in the current row, so the strings
        // passed to it must match the names given to addColumn.
        model.setState(state);
        QTEST(model.header(), "header");
        QTEST(model.closingText(), "closing");
        QTEST(model.lessonTitle(), "lessonTitle");
    }

    void accessibleTextNamesTheChunkToo()
    {
        ResultViewModel model(nullptr);
        // The corrected text has no full stop here, so the one after "home" in the expected
        // sentence is added by the model. The mistake takes the visible lesson, but the spoken
        // text must still mention the chunk.
        model.setState(run(make(Status::ok, InputMode::check, QStringLiteral("I went home"), goed,
                                Chunk(QStringLiteral("go home"), QString(), QString(), QString()))));
        QCOMPARE(model.accessibleText(),
                 QStringLiteral("Suggestion: I went home. Changed goed to went. New chunk: go home."));
    }

    void meaning_data()
    {
        QTest::addColumn<PanelRunState>("state");
        QTest::addColumn<bool>("showMeaning");
        QTest::addColumn<QString>("meaning");
        // The blanks around the input are there to prove the trimming. In say mode the user wrote
        // in their own language, so the input itself can serve as the meaning when the result
        // brings none.
        auto say = run(make(Status::ok, InputMode::say, QStringLiteral("I went home.")), QStringLiteral("  eve gittim\n"));
        QTest::newRow("say mode without a meaning: the trimmed input") << say << true << "eve gittim";
        QTest::newRow("meanings off") << say << false << "";
        auto withAlternatives = make(Status::ok, InputMode::check, QStringLiteral("I went home."));
        withAlternatives.meaningTR = QStringLiteral("Eve gittim.");
        withAlternatives.didYouMean = {{QStringLiteral("a"), QStringLiteral("I walked home."), std::nullopt},
                                       {QStringLiteral("b"), QStringLiteral("I drove home."), QStringLiteral("Eve arabayla gittim.")}};
        auto none = run(withAlternatives);
        QTest::newRow("no choice: the result's meaning") << none << true << "Eve gittim.";
        // The result's meaning describes the first fix. Once another sentence is picked, falling
        // back to it would show a translation of the wrong sentence, so an alternative without a
        // meaning leaves the line empty.
        auto chosenWithout = none;
        chosenWithout.chosenAlternative = 0;
        QTest::newRow("chosen alternative without a meaning: none") << chosenWithout << true << "";
        auto chosenWith = none;
        chosenWith.chosenAlternative = 1;
        QTest::newRow("chosen alternative's meaning") << chosenWith << true << "Eve arabayla gittim.";
        // The list has two entries, so index 7 must neither be read from it nor count as no
        // choice, which would bring back "Eve gittim.".
        auto outside = none;
        outside.chosenAlternative = 7;
        QTest::newRow("chosen index outside the list: none") << outside << true << "";
    }
    void meaning()
    {
        QFETCH(PanelRunState, state);
        QFETCH(bool, showMeaning);
        ResultViewModel model(nullptr);
        // The setting changes after the state is already in place, so the meaning has to follow it
        // without a new state. The alternatives test calls the two setters in the other order.
        model.setState(state);
        model.setShowMeaning(showMeaning);
        QTEST(model.meaning(), "meaning");
    }

    // The meaning's badge names the user's language; Brazilian Portuguese and Chinese
    // (Taiwan) show the short codes of their languages.
    void meaningBadge_data()
    {
        QTest::addColumn<NativeLanguage>("native");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("name");
        QTest::newRow("Turkish") << NativeLanguage(NativeLanguage::tr) << "TR" << "Meaning in Turkish: Eve gittim.";
        QTest::newRow("Portuguese (Brazil)") << NativeLanguage(NativeLanguage::ptBR) << "PT"
                                             << "Meaning in Portuguese (Brazil): Eve gittim.";
        // Badge and spoken name come apart here: the badge has only the language's short code,
        // while the accessible name also tells which Chinese it is.
        QTest::newRow("Chinese (Taiwan)") << NativeLanguage(NativeLanguage::zhTW) << "ZH"
                                          << "Meaning in Chinese (Traditional): Eve gittim.";
    }
    void meaningBadge()
    {
        QFETCH(NativeLanguage, native);
        QFETCH(QString, badge);
        QFETCH(QString, name);
        // The language is set before the model gets its state, so the badge and the name are
        // worked out under the row's language.
        NativeLanguage::setCurrent(native);
        auto result = make(Status::ok, InputMode::check, QStringLiteral("I went home."));
        result.meaningTR = QStringLiteral("Eve gittim.");
        ResultViewModel model(nullptr);
        model.setState(run(result));
        model.setShowMeaning(true);
        QCOMPARE(model.meaningBadge(), badge);
        QCOMPARE(model.meaningAccessibleName(), name);
        // Reached only when both comparisons passed, because a failed QCOMPARE returns from the
        // function; init covers that case for the next test.
        NativeLanguage::setCurrent(NativeLanguage::tr);
    }

    void phraseLesson_data()
    {
        QTest::addColumn<NativeLanguage>("native");
        QTest::addColumn<ExplainLanguage>("explainIn");
        QTest::addColumn<Chunk>("chunk");
        QTest::addColumn<QString>("text");
        // With no native phrase there is no "… → …" pair to show, and with no note nothing stands
        // before the default nudge, so that nudge is the whole lesson text.
        const Chunk bare(QStringLiteral("go home"), QString(), QString(), QString());
        QTest::newRow("empty phrase and note: the default nudge alone, Turkish")
            << NativeLanguage(NativeLanguage::tr) << ExplainLanguage(ExplainLanguage::native) << bare
            << "Bir dahaki sefere ilk kelimeleri İngilizce yazmayı dene, gerisini Quendix düzeltir.";
        // Asking for native explanations is not enough to get the nudge translated: for German the
        // text stays English, where the Turkish row above gets a Turkish one.
        QTest::newRow("another native language keeps the nudge English")
            << NativeLanguage(NativeLanguage::de) << ExplainLanguage(ExplainLanguage::native) << bare
            << "Next time, try the first words in English. Quendix fixes the rest.";
        // The explanation language is English, so the note is the chunk's fourth field, "Say it
        // casually.", and the third, "not", is left out. The nudge follows the same setting even
        // though the native language is Turkish.
        QTest::newRow("phrase, note and nudge joined")
            << NativeLanguage(NativeLanguage::tr) << ExplainLanguage(ExplainLanguage::en)
            << Chunk(QStringLiteral("go home"), QStringLiteral("eve gitmek"), QStringLiteral("not"), QStringLiteral("Say it casually."))
            << "“eve gitmek” → “go home”. Say it casually. Next time, try the first words in English. Quendix fixes the rest.";
    }
    void phraseLesson()
    {
        QFETCH(NativeLanguage, native);
        QFETCH(ExplainLanguage, explainIn);
        QFETCH(Chunk, chunk);
        NativeLanguage::setCurrent(native);
        // There must be no mistake in this result, since a mistake's lesson would take the place
        // of the chunk's.
        auto state = run(make(Status::ok, InputMode::check, QStringLiteral("I go home."), std::nullopt, chunk));
        state.explainIn = explainIn;
        ResultViewModel model(nullptr);
        model.setState(state);
        QCOMPARE(model.lessonSymbol(), QStringLiteral("IconChunkSaved"));
        QCOMPARE(model.lessonSubtitle(), QStringLiteral("New chunk · saved"));
        QTEST(model.lessonText(), "text");
    }

    void mistakeLessonFollowsTheExplanationLanguage()
    {
        auto state = run(make(Status::ok, InputMode::check, QStringLiteral("I went home."), goed));
        ResultViewModel model(nullptr);
        state.explainIn = ExplainLanguage::en;
        model.setState(state);
        QCOMPARE(model.lessonText(), goed.explanationEN);
        QCOMPARE(model.lessonSubtitle(), RuleCatalog::label(goed.category, ExplainLanguage::en));
        // The same model gets the same result again with only the language changed, so a lesson
        // text kept from the first setState would fail here. Native means Turkish, as set by init.
        state.explainIn = ExplainLanguage::native;
        model.setState(state);
        QCOMPARE(model.lessonText(), goed.explanationTR);
    }

    // Text from the user or the service never becomes markup.
    void richTextEscapesEveryWord()
    {
        // The words cover the three kinds of token: "<b>hi</b>" is removed, "<i>hello</i>" is
        // added and "&" is unchanged, and each must be escaped. The result has span tags of its
        // own, so the checks look for the foreign tags and not for a bare "<".
        const auto tokens = WordDiff::diff(QStringLiteral("<b>hi</b> & you"), QStringLiteral("<i>hello</i> & you"));
        const QString html = ResultViewModel::diffRichText(tokens, {}, colors);
        QVERIFY(!html.contains(QStringLiteral("<b>")));
        QVERIFY(!html.contains(QStringLiteral("<i>")));
        QVERIFY(html.contains(QStringLiteral("&lt;i&gt;hello&lt;/i&gt;")));
        QVERIFY(html.contains(QStringLiteral("&amp;")));
        // The phrase "x" does not occur in the text, so nothing is underlined and the whole output
        // is just the escaped text.
        QCOMPARE(ResultViewModel::phraseRichText(QStringLiteral("a <script>"), QStringLiteral("x"), colors),
                 QStringLiteral("a &lt;script&gt;"));
    }

    // A long answer never lays out more than a bounded text, and says what it shows.
    void longAnswersShowABoundedText_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("diffState");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("note");
        const int most = int(ResultViewModel::maxShownWords);
        // The state travels through the table as an int and is cast back to AnswerDiff::State in
        // the test body.
        const int ready = int(AnswerDiff::State::ready);
        QTest::newRow("short, ready") << 10 << ready << true << false << "";
        // Three times the bound is cut whatever value maxShownWords has. The note's 2,000 is
        // written out, so it does not follow the constant by itself.
        QTest::newRow("past the bound") << 3 * most << ready << true << true
                                        << "Changes are marked in the first 2,000 words; copy and replace use the whole text.";
        // Without a diff the answer is shown unmarked, but the bound still holds: a long text is
        // cut while its changes are being computed.
        QTest::newRow("still computing") << 3 * most << int(AnswerDiff::State::computing) << false << true
                                         << "Marking the changes…";
        // Ten words are far below the bound, so this row shows that the note comes from the diff's
        // state and not from the length.
        QTest::newRow("too many changes") << 10 << int(AnswerDiff::State::tooManyChanges) << false << false
                                          << "Too many changes to mark them word by word.";
    }
    void longAnswersShowABoundedText()
    {
        QFETCH(int, words);
        QFETCH(int, diffState);
        QFETCH(bool, marked);
        QFETCH(bool, cut);
        QFETCH(QString, note);
        QStringList input;
        QStringList corrected;
        for (int k = 0; k < words; ++k) {
            // Every tenth word, beginning with the first, is a fix: k = 0, 10, 20 give "teh" and
            // "the", the others the same "w1", "w2" on both sides. Even the ten-word row thus has
            // one change to mark.
            input.append(k % 10 == 0 ? QStringLiteral("teh") : QStringLiteral("w%1").arg(k));
            corrected.append(k % 10 == 0 ? QStringLiteral("the") : QStringLiteral("w%1").arg(k));
        }
        PanelRunState state = run(make(Status::ok, InputMode::check, corrected.join(u' ')), input.join(u' '));
        state.diffState = AnswerDiff::State(diffState);
        // run always computes a diff, but a state that is not ready has no tokens to offer;
        // clearing them keeps the two fields consistent.
        if (state.diffState != AnswerDiff::State::ready)
            state.diffTokens.clear();
        ResultViewModel model(nullptr);
        model.setState(state);
        const QString html = model.correctedRichText();
        QCOMPARE(html.contains(QStringLiteral("line-through")), marked);
        QCOMPARE(html.endsWith(QStringLiteral(" …")), cut);
        // Counts only the unchanged "w" words, so a struck-through "teh" beside its "the" does not
        // add to the total.
        QVERIFY(html.count(QRegularExpression(QStringLiteral("\\bw\\d+"))) <= ResultViewModel::maxShownWords);
        QCOMPARE(model.diffNote(), note);
    }

    // The marked text has the corrected text's lines, each with that line's words
    // (struck-through removed words aside).
    void markedTextHasTheCorrectedLines_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("corrected");
        QTest::newRow("a fix on each line") << "Yesterday I go home.\nShe go too.\nBye"
                                            << "Yesterday I went home.\nShe goes too.\nBye";
        // The removed words stand right after a line break. "Every people" becoming "Everyone"
        // must leave the new word at the start of its own line and not at the end of the line
        // before.
        QTest::newRow("a fix at a line's start") << "I want learn.\nEvery people come.\nOK"
                                                 << "I want to learn.\nEveryone come.\nOK";
        QTest::newRow("a line dropped") << "I like it.\nBu zor.\nBye." << "I like it.\nBye.";
        // Two breaks follow each other; splitting the HTML then gives an empty string in the
        // middle, which must match the empty line of the corrected text.
        QTest::newRow("an empty line") << "Hi,\n\nI go home." << "Hi,\n\nI went home.";
    }
    void markedTextHasTheCorrectedLines()
    {
        QFETCH(QString, input);
        QFETCH(QString, corrected);
        ResultViewModel model(nullptr);
        model.setState(run(make(Status::ok, InputMode::check, corrected), input));
        QString html = model.correctedRichText();
        // Relies on line-through being the last thing in the style and on the text having no raw
        // "<", which escaping ensures.
        static const QRegularExpression removed(QStringLiteral("<span style=\"[^\"]*line-through\">[^<]*</span>"));
        // Matches every tag but the line break, which is kept as the mark to split at.
        static const QRegularExpression tag(QStringLiteral("<(?!br>)[^>]*>"));
        // The order matters: removed words go first, with their spans. If the tags were stripped
        // first, the struck-through words would be left as plain text and counted as part of the
        // line.
        html.remove(removed).remove(tag);
        QStringList shownLines = html.split(QStringLiteral("<br>"));
        // Taking out a removed word leaves two gaps side by side; simplified joins them, and also
        // trims the ends of the line.
        for (QString &line : shownLines)
            line = line.simplified();
        QCOMPARE(shownLines, corrected.split(u'\n'));
    }

    void diffMarksRemovedAddedAndHighlighted()
    {
        const auto tokens = WordDiff::diff(QStringLiteral("i goed home"), QStringLiteral("I went home."));
        const QString html = ResultViewModel::diffRichText(tokens, {QStringLiteral("went")}, colors);
        QVERIFY(html.contains(QStringLiteral("line-through\">goed</span>")));
        // The exact style string is compared, so the order of its declarations counts. A
        // highlighted word takes the plain text colour with the underline; without the highlight
        // the same word is green and not underlined, as checked below.
        QVERIFY(html.contains(QStringLiteral("color:rgba(0,0,0,1.000); font-weight:500; ") + yellowUnderline
                              + QStringLiteral("\">went</span>")));
        // The input has "home" and the fix "home.", yet the text ends outside any span: a change
        // of only the full stop is not marked.
        QVERIFY(html.endsWith(QStringLiteral(" home.")));
        const QString plain = ResultViewModel::diffRichText(tokens, {}, colors);
        QVERIFY(plain.contains(QStringLiteral("color:rgba(0,128,0,1.000); font-weight:500\">went</span>")));
    }

    // Which added words the marked text underlines, for a mistake's fix.
    void diffTextUnderlinesTheFixWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QString>("fix"); // "-": no mistake
        QTest::addColumn<QStringList>("underlined");
        QTest::newRow("no tokens") << "" << "" << "went" << QStringList{};
        QTest::newRow("no mistake") << "i goed" << "i went" << "-" << QStringList{};
        QTest::newRow("a fix of spaces only") << "i goed" << "i went" << "   " << QStringList{};
        // The tokens are "went", "home," and "now.". Compared without its punctuation, "now."
        // matches the fix's "now", and the underline then covers the whole token, full stop
        // included.
        QTest::newRow("punctuation trimmed on the token side")
            << "x" << "went home, now." << "went now" << QStringList{"went", "now."};
        // The fix is split at its space into "went," and "home", and its words keep their
        // punctuation. The token "went" is not equal to "went,", so only "home" is underlined.
        QTest::newRow("a comma in the fix keeps it from matching")
            << "x" << "went home" << "went, home" << QStringList{"home"};
        QTest::newRow("letter case ignored") << "x" << "Went" << "went" << QStringList{"Went"};
        QTest::newRow("every occurrence") << "x y" << "went and went" << "went" << QStringList{"went", "went"};
        // Only spaces separate the words of a fix, so "went\thome" is one word that equals neither
        // token.
        QTest::newRow("a tab does not split the fix") << "x" << "went home" << "went\thome" << QStringList{};
        QTest::newRow("removed words are never underlined") << "went x" << "y" << "went" << QStringList{};
    }
    void diffTextUnderlinesTheFixWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, corrected);
        QFETCH(QString, fix);
        QFETCH(QStringList, underlined);
        std::optional<Mistake> mistake;
        if (fix != QLatin1String("-"))
            mistake = Mistake(QStringLiteral("w"), fix, QStringLiteral("c"), QString(), QString());
        // highlightWords takes the optional mistake and gives the words to look for; without a
        // mistake there are none, which the "-" row checks.
        const QString html = ResultViewModel::diffRichText(WordDiff::diff(text, corrected),
                                                           ResultViewModel::highlightWords(mistake), colors);
        QStringList found;
        // The style has parentheses and dots, which must be escaped to match literally. The
        // capture gives the underlined words in text order, so repeated words are found one by
        // one.
        const QRegularExpression marked(QRegularExpression::escape(yellowUnderline) + QStringLiteral("\">([^<]*)</span>"));
        for (auto it = marked.globalMatch(html); it.hasNext();)
            found.append(it.next().captured(1));
        QCOMPARE(found, underlined);
        // The gaps between words are bare spaces, outside every span.
        QVERIFY(!html.contains(QStringLiteral(" </span>")));
        QVERIFY(!html.contains(QStringLiteral("\"> ")));
        if (text.isEmpty() && corrected.isEmpty())
            QCOMPARE(html, QString());
    }

    // The alternatives: one as a single button, two as chips, a third never shown.
    void alternativeRows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<std::optional<int>>("chosen");
        QTest::addColumn<bool>("showMeaning");
        QTest::addColumn<QStringList>("hints");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("meanings");
        // A lone alternative has its own hint wording, different from the one used for chips, both
        // before and after it is picked.
        QTest::newRow("one") << 1 << std::optional<int>() << true << QStringList{"Uses this sentence"}
                             << QStringList{"past: <b>x</b> 1"} << QStringList{"anlam 1"};
        QTest::newRow("one, picked") << 1 << std::optional<int>(0) << true << QStringList{"Goes back to the first fix"}
                                     << QStringList{"past: <b>x</b> 1"} << QStringList{"anlam 1"};
        // Three alternatives are built but two rows are expected. The second has no label, so its
        // accessible name is the sentence alone, without a "past: " in front. Turning meanings off
        // empties the text but keeps the entry.
        QTest::newRow("three, second picked, meanings off")
            << 3 << std::optional<int>(1) << false
            << QStringList{"Use this as the fix", "Picked. Press again to go back."}
            << QStringList{"past: <b>x</b> 1", "<b>x</b> 2"} << QStringList{"", ""};
        QTest::newRow("two, no meaning on the second")
            << 2 << std::optional<int>() << true << QStringList{"Use this as the fix", "Use this as the fix"}
            << QStringList{"past: <b>x</b> 1", "<b>x</b> 2"} << QStringList{"anlam 1", ""};
    }
    void alternativeRows()
    {
        QFETCH(int, count);
        QFETCH(std::optional<int>, chosen);
        QFETCH(bool, showMeaning);
        auto answer = make(Status::ok, InputMode::check, QStringLiteral("I went home."));
        // Only the first alternative gets a label and a meaning, so each row list covers the case
        // with and without them. The tags in the sentence must stay as they are in the accessible
        // name, which is plain text, and be escaped in the styled text.
        for (int i = 1; i <= count; ++i)
            answer.didYouMean.append({i == 1 ? QStringLiteral("past") : QString(),
                                      QStringLiteral("<b>x</b> %1").arg(i),
                                      i == 1 ? std::optional(QStringLiteral("anlam 1")) : std::nullopt});
        auto state = run(answer);
        state.chosenAlternative = chosen;
        ResultViewModel model(nullptr);
        model.setShowMeaning(showMeaning);
        model.setState(state);
        QStringList hints, names, meanings;
        for (const QVariant &row : model.alternatives()) {
            const QVariantMap map = row.toMap();
            hints.append(map.value(QStringLiteral("hint")).toString());
            names.append(map.value(QStringLiteral("accessibleName")).toString());
            meanings.append(map.value(QStringLiteral("meaning")).toString());
            // The row's number counts from 1 while the chosen index counts from 0: with index 1
            // chosen, number 2 gives 2 - 1 = 1 and is marked. An empty optional equals no int, so
            // without a choice no row is marked.
            QCOMPARE(map.value(QStringLiteral("chosen")).toBool(), chosen == map.value(QStringLiteral("number")).toInt() - 1);
        }
        QTEST(hints, "hints");
        QTEST(names, "names");
        QTEST(meanings, "meanings");
        // The styled question exists for a single alternative; with two chips its text must not
        // have the sentence at all.
        QCOMPARE(model.singleAlternative(), count == 1);
        // The sentence is escaped inside the single button's styled text.
        QCOMPARE(model.didYouMeanRichText().contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt; 1")), count == 1);
        QVERIFY(!model.didYouMeanRichText().contains(QStringLiteral("<b>x")));
    }

    // The single alternative is asked as one question: its own full stop gives way to the
    // question mark, a question keeps its one mark, an ellipsis stays.
    void didYouMeanEndsWithOneQuestionMark_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("ending");
        // The sentence's own stop is dropped and the question mark is added after the closing
        // tags, outside the bold text.
        QTest::newRow("full stop") << "I went home." << "I went home</font></b>?";
        QTest::newRow("no stop") << "I went home" << "I went home</font></b>?";
        // The space at the end must be trimmed before looking for the full stop, or the stop would
        // stay.
        QTest::newRow("full stop and a space") << "I went home. " << "I went home</font></b>?";
        // The mark belongs to the sentence, so it stays inside the tags and no second one follows.
        QTest::newRow("a question") << "Are you home?" << "Are you home?</font></b>";
        QTest::newRow("an ellipsis") << "I went home..." << "I went home...</font></b>?";
        QTest::newRow("an exclamation") << "Go home!" << "Go home!</font></b>?";
    }
    void didYouMeanEndsWithOneQuestionMark()
    {
        QFETCH(QString, sentence);
        QFETCH(QString, ending);
        auto answer = make(Status::ok, InputMode::check, QStringLiteral("I go home."));
        answer.didYouMean = {{QStringLiteral("past"), sentence, std::nullopt}};
        ResultViewModel model(nullptr);
        model.setState(run(answer));
        QVERIFY2(model.didYouMeanRichText().endsWith(ending), qPrintable(model.didYouMeanRichText()));
    }

    void moreTitleCountsTheChanges_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("one") << 1 << "More · 1 change";
        QTest::newRow("two") << 2 << "More · 2 changes";
    }
    void moreTitleCountsTheChanges()
    {
        QFETCH(int, count);
        auto answer = make(Status::ok, InputMode::check, QStringLiteral("I went home."));
        // The first fix has an empty replacement and the second a full one, so the title's count
        // shows that an entry without a replacement is still a change.
        for (int i = 0; i < count; ++i)
            answer.otherFixes.append({QStringLiteral("a"), i == 0 ? QString() : QStringLiteral("b"), QStringLiteral("c")});
        ResultViewModel model(nullptr);
        model.setState(run(answer));
        QTEST(model.moreTitle(), "title");
        if (count > 0)
            QCOMPARE(model.otherFixes().first(), QStringLiteral("a")); // an empty fix lists the wrong text alone
    }

    void sayModeUnderlinesTheChunkWhenFound_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("marked");
        QTest::newRow("found case-insensitively") << "GO HOME" << true;
        QTest::newRow("not in the text") << "come back" << false;
    }
    void sayModeUnderlinesTheChunkWhenFound()
    {
        QFETCH(QString, phrase);
        QFETCH(bool, marked);
        // The match ignores case, but the output keeps the letters of the text: "GO HOME"
        // underlines "go home".
        const QString html = ResultViewModel::phraseRichText(QStringLiteral("I go home now."), phrase, colors);
        // Underlined word by word, so that no underline runs from one line to the next.
        const QRegularExpression underlined(QRegularExpression::escape(yellowUnderline)
                                            + QStringLiteral("\">([^<]*)</span>"));
        QStringList found;
        for (const auto &match : underlined.globalMatch(html))
            found.append(match.captured(1));
        // Each underlined piece keeps the space after it, so the first is "go " and not "go". This
        // differs from diffRichText, where the gaps stay outside the spans.
        const QStringList expected = marked ? QStringList{QStringLiteral("go "), QStringLiteral("home")} : QStringList();
        QCOMPARE(found, expected);
        QVERIFY(html.startsWith(QStringLiteral("I ")) && html.endsWith(QStringLiteral(" now.")));
        if (!marked)
            QCOMPARE(html, QStringLiteral("I go home now."));
    }

    // While Listen reads the fix aloud, the fix's text is shown as spoken and the view is
    // told where the word being spoken is, for its mark (the changes are marked again
    // once the voice stops); a voice reading another text, or the same words with other
    // spaces around them, is followed as speech trims it.
    void listenMarksTheSpokenWord_data()
    {
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<bool>("marks");
        QTest::newRow("the fix") << "I went home." << "I went home." << true;
        QTest::newRow("the fix with a trailing line break") << "I went home.\n" << "I went home." << true;
        QTest::newRow("another text") << "I went home." << "She went home." << false;
    }
    void listenMarksTheSpokenWord()
    {
        QFETCH(QString, corrected);
        QFETCH(QString, spoken);
        QFETCH(bool, marks);
        using namespace std::chrono_literals;
        // The order of these locals matters: they are destroyed in reverse, so the model goes
        // before the player it points to, and the player before its clock.
        FakeClock clock;
        auto client = std::make_shared<ScriptedSpeechClient>();
        AlignedSpeechPlayer player(std::make_shared<ClockAudio>(clock), clock);
        // The player asks this function for its client. Sharing one scripted client lets the test
        // answer the very requests that the player makes.
        player.setClient([client]() -> std::shared_ptr<SpeechClient> { return client; });
        ResultViewModel model(nullptr);
        model.setState(run(make(Status::ok, InputMode::check, corrected, goed)));
        model.setListen(&player);
        // Taken before any speech, as the text that must come back unchanged after stop, and that
        // must not change at all when another text is read.
        const QString marked = model.correctedRichText();
        QVERIFY(marked.contains(QStringLiteral("line-through")));
        QSignalSpy changes(&model, &ResultViewModel::spokenWordChanged);

        player.speak(spoken);
        const qsizetype went = spoken.indexOf(QStringLiteral("went"));
        // The request exists only after speak was called, so front() is valid here and not
        // earlier. The single timed word runs from 100 to 400 and covers the characters from went
        // up to, but not including, went + 4.
        client->speaks.front().reply.resolve(
            SpeakResult(QByteArray(20, 'a'), {SpokenWord{QStringLiteral("went"), 100, 400, went, went + 4}}, 2000, false));
        // Time moves one tick at a time with the event loop run in between, so the reply and each
        // tick are handled in turn. After the ten ticks the player must be inside the timed word,
        // which the range check below confirms.
        for (int i = 0; i < 10; ++i) {
            clock.advance(AlignedSpeechPlayer::tickInterval);
            QCoreApplication::processEvents();
        }
        QCOMPARE(player.range(), std::optional(TextRange{went, 4}));
        const QString reading = model.correctedRichText();
        if (marks) {
            // The whole fix is now one span without marked changes, so the spoken word lies in
            // piece 0, and its start of 2 counts from the beginning of that text.
            QVERIFY(reading.contains(QStringLiteral(">I went home.</span>")));
            QVERIFY(!reading.contains(QStringLiteral("line-through")));
            QVERIFY(!changes.isEmpty());
            QCOMPARE(model.spokenPiece(), 0);
            QCOMPARE(model.spokenStart(), int(went));
            QCOMPARE(model.spokenLength(), 4);
        } else {
            // The player does have a current word in this row, so the model must compare the texts
            // and not just look for a range.
            QCOMPARE(reading, marked);
            QCOMPARE(model.spokenPiece(), -1);
        }
        player.stop();
        QCOMPARE(model.correctedRichText(), marked);
        QCOMPARE(model.spokenPiece(), -1);
        QCOMPARE(model.spokenStart(), -1);
        // The phrases asked for while speaking are answered, so no wait outlives the test.
        for (auto &pending : client->aligns)
            pending.reply.resolve({});
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    void tipAndIntent()
    {
        auto state = run(make(Status::ok, InputMode::check, QStringLiteral("I went home."), goed));
        // The input is short and the flag is set by hand: the tip follows the flag alone and the
        // model does not measure the text.
        state.isLongInput = true;
        state.intent = QStringLiteral("I mean yesterday");
        ResultViewModel model(nullptr);
        model.setState(state);
        QCOMPARE(model.longTip(), QStringLiteral("Long sentence. Try two short ones: one idea, one sentence."));
        // The mode is check, so this line comes from the intent and not from the mixed mode, whose
        // header has a similar wording.
        QCOMPARE(model.intentLine(), QStringLiteral("Fixed toward what you meant: “I mean yesterday”"));
    }
};

FEXLO_TEST(ResultViewModelTest)
#include "ResultViewModelTest.moc"
