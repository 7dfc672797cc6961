/*
 * Checks how a panel state becomes its status line: the text, the symbol, the source's icon and
 * the offline mark. The main table writes a state as a phase name and a string of letter flags,
 * which lines() decodes into a PanelRunState for the static lineFor. The other tests cover the
 * icon's opacity, the English ordinals, and when a model object signals that its line changed.
 */
#include "app/panel/StatusLineModel.h"
#include "tests/app/panel/PanelPhaseNames.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

namespace {

// The three parts are independent, so rows can combine them. With none set the result is still
// there and has status ok, which is not the same as a state without a result: the offline mark
// shows for the first and not for the second.
CorrectionResult resultWith(bool mistake, bool chunk, bool didYouMean)
{
    CorrectionResult result(CorrectionResult::Status::ok, InputMode::check, QStringLiteral("I went home."),
                            std::nullopt, std::nullopt, {}, std::nullopt);
    if (mistake)
        result.mistake = Mistake(QStringLiteral("goed"), QStringLiteral("went"), QStringLiteral("verb_tense"),
                                 QStringLiteral("geçmiş zaman"), QStringLiteral("past tense"));
    if (chunk)
        result.chunk = Chunk(QStringLiteral("on my way"), QStringLiteral("yoldayım"), {}, {});
    // Two entries, to go with the two shortcuts in the expected text.
    if (didYouMean)
        result.didYouMean = {{QStringLiteral("a"), QStringLiteral("I went home.")},
                             {QStringLiteral("b"), QStringLiteral("I got home.")}};
    return result;
}

} // namespace

class StatusLineModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One row per line of the status table. Flags: s a source (the editor), o the run was
    // answered offline, c the connection is offline, w replace when done, m a result
    // with a mistake, k with a chunk, y with alternatives, p an alternative picked,
    // d in the drill, f a feedback confirmation, r rewriting from memory; Listen for the
    // result: l its voice loading, failed with N no service (A with the AI services
    // off), R the service out of reach, B the service busy, E the service failing, P not
    // playable, S no sound output. A run that is done has a result (with none of m, k, y:
    // nothing to say about it) unless 0.
    void lines_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("seenCount");
        QTest::addColumn<bool>("offlineMark");
        QTest::addColumn<int>("iconSize");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("text");
        // A null QString compares equal to an empty one, so it matches whichever of the two the
        // line holds.
        const QString none;

        // An icon size of 0 means no icon is shown. Beside "From ..." it is 12, while reading 14.
        QTest::newRow("input, source") << "input" << "s" << 0 << false << 12 << none << "From Text Editor";
        QTest::newRow("input, source, offline") << "input" << "sc" << 0 << true << 12 << none << "From Text Editor";
        // Either kind of offline, the connection or the last answer, replaces the key hint with
        // the same text and sets the mark.
        QTest::newRow("input, offline") << "input" << "c" << 0 << true << 0 << none
                                        << "Offline · answers come from a local helper";
        QTest::newRow("input, answered offline") << "input" << "o" << 0 << true << 0 << none
                                                 << "Offline · answers come from a local helper";
        QTest::newRow("input") << "input" << "" << 0 << false << 0 << none << "↩ to fix · esc to close";
        QTest::newRow("reading, source") << "reading" << "s" << 0 << false << 14 << none
                                         << "Reading from Text Editor…";
        // Without a source the wording falls back to "the app" and the icon goes.
        QTest::newRow("reading, no source") << "reading" << "" << 0 << false << 0 << none << "Reading from the app…";
        // Replacing outranks the offline text, but the mark stays. From streaming on no icon is
        // expected, even with a source.
        QTest::newRow("streaming, replace when done") << "streaming" << "swc" << 0 << true << 0 << none
                                                      << "Replacing in Text Editor when it is ready…";
        QTest::newRow("streaming, replace, no source") << "streaming" << "w" << 0 << false << 0 << none
                                                       << "Replacing in the app when it is ready…";
        QTest::newRow("streaming, offline") << "streaming" << "o" << 0 << true << 0 << none << "Offline · local answer";
        QTest::newRow("streaming") << "streaming" << "s" << 0 << false << 0 << none << "Fixing at your level (A2)";
        QTest::newRow("done, confirmation") << "done" << "mdf" << 3 << false << 0 << "checkmark.circle.fill"
                                            << "Thanks, noted";
        // Without a result the line is empty, and in the next row being offline does not bring up
        // the mark either.
        QTest::newRow("done, no result") << "done" << "0" << 0 << false << 0 << none << "";
        QTest::newRow("done, no result, offline") << "done" << "0o" << 0 << false << 0 << none << "";
        // The seen count of 3 has no effect while the mistake is not in the drill.
        QTest::newRow("done, mistake not in drill") << "done" << "m" << 3 << false << 0 << none << "Not in your drill";
        QTest::newRow("done, chunk not in drill") << "done" << "k" << 0 << false << 0 << none << "Not in your drill";
        // The count is told from the second time on; a first time gets no ordinal.
        QTest::newRow("done, mistake seen once") << "done" << "md" << 1 << false << 0 << none << "Saved to your drill";
        QTest::newRow("done, mistake seen twice") << "done" << "md" << 2 << false << 0 << none
                                                  << "Saved to your drill · 2nd time";
        // Has a chunk as well: the mistake's line wins over the chunk's.
        QTest::newRow("done, mistake seen 11 times") << "done" << "mkd" << 11 << false << 0 << none
                                                     << "Saved to your drill · 11th time";
        QTest::newRow("done, chunk") << "done" << "kd" << 0 << false << 0 << none
                                     << "Chunk saved · English first today 3/5";
        // A save that failed (a full disk) is never told as saved.
        QTest::newRow("done, mistake not written yet") << "done" << "mdu" << 2 << false << 0 << none
                                                       << "Not saved yet · history can't be written now";
        QTest::newRow("done, chunk not written yet") << "done" << "kdu" << 0 << false << 0 << none
                                                     << "Not saved yet · history can't be written now";
        // Not being in the drill is checked before the failed save, as there is nothing to save.
        QTest::newRow("done, not in drill, not written yet") << "done" << "mu" << 2 << false << 0 << none
                                                             << "Not in your drill";
        QTest::newRow("done, alternatives") << "done" << "y" << 0 << false << 0 << none
                                            << "Pick the meaning you want · Ctrl+1 or Ctrl+2";
        // Once an alternative is picked the hint has done its work, and the line is empty.
        QTest::newRow("done, alternative picked") << "done" << "yp" << 0 << false << 0 << none << "";
        // With nothing to say about the result, the offline mark stands alone.
        QTest::newRow("done, nothing to say, offline") << "done" << "o" << 0 << true << 0 << none << "";
        QTest::newRow("done, nothing to say, connection offline") << "done" << "c" << 0 << true << 0 << none << "";
        QTest::newRow("done, alternative picked, offline") << "done" << "ypo" << 0 << true << 0 << none << "";
        QTest::newRow("done, offline, mistake") << "done" << "omd" << 1 << true << 0 << none << "Saved to your drill";
        // The rewrite from memory has no status row.
        QTest::newRow("done, rewriting") << "done" << "mdr" << 4 << false << 0 << none << "";
        QTest::newRow("done, rewriting, offline") << "done" << "mdro" << 4 << false << 0 << none << "";
        QTest::newRow("done, rewriting, confirmation") << "done" << "mdrf" << 4 << false << 0 << none << "";
        // Listen says when its voice loads or fails, before the drill's line.
        QTest::newRow("done, voice loading") << "done" << "mdl" << 4 << false << 0 << none << "Loading the voice…";
        QTest::newRow("done, voice loading, offline") << "done" << "lc" << 0 << true << 0 << none
                                                      << "Loading the voice…";
        // The AI services being off changes the text for a missing service: it points to Settings,
        // where the next row, without A, points to the connection.
        QTest::newRow("done, no service, AI off") << "done" << "mdNA" << 4 << false << 0 << none
                                                  << "Listen needs the AI services. Turn them on in Settings → Advanced.";
        QTest::newRow("done, no service") << "done" << "N" << 0 << false << 0 << none
                                          << "Couldn't get the voice. Check your connection.";
        QTest::newRow("done, voice service out of reach") << "done" << "mdR" << 4 << false << 0 << none
                                                          << "Couldn't get the voice. Check your connection.";
        QTest::newRow("done, voice service busy") << "done" << "mdB" << 4 << false << 0 << none
                                                  << "The voice service is busy. Try again in a moment.";
        QTest::newRow("done, voice service failing") << "done" << "E" << 0 << false << 0 << none
                                                     << "The voice service had a problem. Try again.";
        QTest::newRow("done, voice not playable") << "done" << "P" << 0 << false << 0 << none
                                                  << "Couldn't play the voice.";
        QTest::newRow("done, no sound output") << "done" << "mdS" << 4 << false << 0 << none
                                               << "Couldn't play the voice: no sound output found.";
        // Together the rows fix the order for a finished run: rewriting hides the line, then comes
        // the confirmation, then Listen, then the drill. A new kind of message needs a place in
        // this order and a row that sets it against its neighbours.
        QTest::newRow("done, confirmation over a failed voice") << "done" << "mdfS" << 4 << false << 0
                                                                << "checkmark.circle.fill" << "Thanks, noted";
        QTest::newRow("failed") << "failed" << "s" << 0 << false << 0 << none << "Your text is still here";
    }
    // Decodes the flags into a state. Letters are matched by case, so s is a source and S a
    // missing sound output; a new flag must not reuse a letter in the same case.
    void lines()
    {
        QFETCH(QString, phase);
        QFETCH(QString, flags);
        QFETCH(int, seenCount);
        QFETCH(bool, offlineMark);
        QFETCH(int, iconSize);
        QFETCH(QString, symbol);
        QFETCH(QString, text);
        PanelRunState state;
        state.phase = phaseNamed(phase);
        // The name feeds the text, and the app ID and the 9 come back as iconAppID and iconPid
        // below.
        if (flags.contains(u's'))
            state.source = SourceContext{QStringLiteral("Text Editor"), QStringLiteral("org.example.editor"), 9, true};
        state.usedOffline = flags.contains(u'o');
        state.connectionOffline = flags.contains(u'c');
        state.replaceWhenDone = flags.contains(u'w');
        // Other phases keep an empty result, and 0 gives a finished run without one.
        if (phase == QLatin1String("done") && !flags.contains(u'0'))
            state.result = resultWith(flags.contains(u'm'), flags.contains(u'k'), flags.contains(u'y'));
        if (flags.contains(u'p'))
            state.chosenAlternative = 1;
        state.inDrill = flags.contains(u'd');
        // The flag u marks a drill entry that is not written yet. It is inverted here so that rows
        // without it count as stored.
        state.drillStored = !flags.contains(u'u');
        if (flags.contains(u'f'))
            state.feedbackConfirmation = QStringLiteral("Thanks, noted");
        state.retrying = flags.contains(u'r');
        using Failure = AlignedSpeechPlayer::Failure;
        state.listen.loading = flags.contains(u'l');
        const std::pair<char16_t, Failure> failures[] = {{u'N', Failure::noService},
                                                         {u'R', Failure::unreachable},
                                                         {u'B', Failure::serviceBusy},
                                                         {u'E', Failure::serviceError},
                                                         {u'P', Failure::notPlayable},
                                                         {u'S', Failure::noSoundOutput}};
        // A later entry overwrites an earlier one, so a row should carry at most one failure
        // letter.
        for (const auto &[flag, failure] : failures) {
            if (flags.contains(flag))
                state.listen.failure = failure;
        }
        state.aiServicesOff = flags.contains(u'A');
        // From here on the values are the same for all rows but the seen count: A2 shows in the
        // streaming row.
        state.seenCount = seenCount;
        state.level = QStringLiteral("A2");
        // These give the 3/5 of the chunk row: 3 English first, and 3 + 2 = 5.
        state.englishFirstToday = 3;
        state.nativeOnlyToday = 2;

        const StatusLine line = StatusLineModel::lineFor(state);
        QCOMPARE(line.offlineMark, offlineMark);
        QCOMPARE(line.iconSize, iconSize);
        QCOMPARE(line.symbol, symbol);
        QCOMPARE(line.text, text);
        // Rows without an icon leave its ID and process unchecked.
        if (iconSize > 0) {
            QCOMPARE(line.iconAppID, QStringLiteral("org.example.editor"));
            // The running source's own icon comes first.
            QCOMPARE(line.iconPid, 9);
        }
    }

    // The source's icon is faint beside "From ..." and full while reading.
    void iconOpacity()
    {
        // The phase is left at its default, and the source has no app ID, so the opacity must not
        // depend on one.
        PanelRunState state;
        state.source = SourceContext{QStringLiteral("Text Editor"), std::nullopt, 9, true};
        QCOMPARE(StatusLineModel::lineFor(state).iconOpacity, 0.7);
        state.phase = PanelPhase::reading;
        QCOMPARE(StatusLineModel::lineFor(state).iconOpacity, 1.0);
    }

    void ordinals_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("text");
        // The casts are needed: QTest checks the type of a value against its column at run time,
        // and a plain int does not match qint64.
        QTest::newRow("1") << qint64(1) << "1st";
        QTest::newRow("2") << qint64(2) << "2nd";
        QTest::newRow("3") << qint64(3) << "3rd";
        QTest::newRow("4") << qint64(4) << "4th";
        // 11, 12 and 13 take "th" although they end in 1, 2 and 3, while 21 and 22 go back to "st"
        // and "nd".
        QTest::newRow("11") << qint64(11) << "11th";
        QTest::newRow("12") << qint64(12) << "12th";
        QTest::newRow("13") << qint64(13) << "13th";
        QTest::newRow("21") << qint64(21) << "21st";
        QTest::newRow("22") << qint64(22) << "22nd";
        // The last two digits decide: 101 ends in 01 and takes "st", 111 ends in 11 and takes
        // "th".
        QTest::newRow("101") << qint64(101) << "101st";
        QTest::newRow("111") << qint64(111) << "111th";
        QTest::newRow("0") << qint64(0) << "0th";
        QTest::newRow("negative: plain digits") << qint64(-2) << "-2";
    }
    void ordinals()
    {
        QFETCH(qint64, number);
        QFETCH(QString, text);
        QCOMPARE(StatusLineModel::ordinal(number), text);
    }

    // The view hears of a change only when the line changes.
    void notifiesOnlyChanges()
    {
        StatusLineModel model;
        QSignalSpy changed(&model, &StatusLineModel::changed);
        PanelRunState state;
        // A default state gives the line a new model already has, so even the first call is
        // silent.
        model.setState(state);
        QCOMPARE(changed.size(), 0);
        state.input = QStringLiteral("typing does not move the line");
        model.setState(state);
        QCOMPARE(changed.size(), 0);
        state.phase = PanelPhase::failed;
        model.setState(state);
        // The spy counts from the start of the test, so 1 means that just the move to the failed
        // phase was told.
        QCOMPARE(changed.size(), 1);
        QVERIFY(!model.isEmpty());
    }
};

FEXLO_TEST(StatusLineModelTest)
#include "StatusLineModelTest.moc"
