/*
 * Checks the translate layout from the header of an answer down to key presses that send, copy or
 * close. Plain tables cover the parts that need no session: the result model's rows, the bottom
 * bar of a phase and the routing of keys. The other tests use a fixture that joins a real session
 * and panel model to a test client, a fake clipboard and a test clock. There a request stays open
 * until the test resolves it, so a test can type, cancel or press keys while the phase is loading.
 * The answer is then awaited through the phase, and callbacks to the panel's owner are only
 * counted.
 */
#include "app/panel/ModeSwitchModel.h"
#include "app/panel/TranslateKeyRouter.h"
#include "app/panel/TranslatePanelModel.h"
#include "app/panel/TranslateResultModel.h"
#include "app/platform/fake/FakeClipboard.h"
#include "app/session/TranslateSession.h"
#include "tests/app/session/SessionFixture.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

namespace {

// Only the translation varies between answers. Meaning and tone are fixed, and there is no tone
// note or idiom, so tests can tell answers apart by their translation alone.
TranslateResult answer(const QString &translation)
{
    return TranslateResult(translation, QStringLiteral("anlam"), QStringLiteral("casual"), std::nullopt, {},
                           TranslateResult::Direction::toNative);
}

// The translate layout over a session whose requests go to the offline test client.
struct PanelFixture
{
    // The order of the members matters: the session takes the router and prefs of `f`, and the
    // model, built last in the constructor, takes the session as well as pointers to `clipboard`
    // and to the clock inside `f`.
    SessionFixture f{0};
    FakeClipboard clipboard;
    std::unique_ptr<TranslateSession> session = std::make_unique<TranslateSession>(*f.router, *f.prefs);
    int closes = 0;
    int toFix = 0;
    int toTranslate = 0;
    std::unique_ptr<TranslatePanelModel> model;

    PanelFixture()
    {
        TranslatePanelModel::Services services;
        services.clipboard = &clipboard;
        services.clock = &f.clock;
        // The callbacks keep `this`. That stays valid because a fixture can be neither copied nor
        // moved: it holds unique_ptrs and declares its own destructor.
        services.closePanel = [this] { ++closes; };
        services.toFix = [this] { ++toFix; };
        services.toTranslate = [this] { ++toTranslate; };
        model = std::make_unique<TranslatePanelModel>(*session, *f.prefs, std::move(services));
        // Selects Translate in the mode switch; theModeSwitch later turns this off and expects Fix
        // to be selected.
        model->setActive(true);
    }
    ~PanelFixture()
    {
        // The model goes first because it was built on a reference to the session. Settling comes
        // after both are gone but while `f` and the clipboard, which are destroyed after this
        // body, still exist.
        model.reset();
        session.reset();
        SessionFixture::settle();
    }
    QList<TestAPI::TranslateCall> &calls() { return f.offlineAPI->translateCalls; }

    // Types `text` and sends it; the test client answers with `translation`.
    bool translated(const QString &text, const QString &translation)
    {
        model->editText(text);
        const qsizetype before = calls().size();
        model->perform(TranslateKeyCommand::translate);
        // Without this check a send that made no request would let `last` pick an older call, or
        // read an empty list when nothing was sent before. The caller sees false instead.
        if (calls().size() != before + 1)
            return false;
        calls().last().answer.resolve(answer(translation));
        // The answer reaches the model through the event loop, so the phase is awaited instead of
        // read straight after resolving.
        return AsyncTest::waitUntil([this] { return model->phase() == QLatin1String("done"); });
    }
};

} // namespace

class TranslatePanelModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The header names the target language with its flag.
    void headerNamesTheTargetLanguage_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("native");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("country");
        // The target says tr and the header still reads English: with this direction the target
        // code is not what names the language.
        QTest::newRow("toward English") << int(TranslateResult::Direction::toEnglish) << "tr" << "tr" << "English"
                                        << NativeLanguage::englishCountry();
        // An English target counts as English even when the direction is toNative, and the region
        // GB does not change the flag, which is the same as in the row above.
        QTest::newRow("en-GB") << int(TranslateResult::Direction::toNative) << "en-GB" << "tr" << "English"
                               << NativeLanguage::englishCountry();
        QTest::newRow("tr") << int(TranslateResult::Direction::toNative) << "tr" << "de"
                            << NativeLanguage(NativeLanguage::tr).nativeName() << NativeLanguage(NativeLanguage::tr).country();
        // A code has to be known as a whole: pt is not taken for pt-BR, and the header falls back
        // to the native language, here German. A missing target falls back the same way in the
        // last row.
        QTest::newRow("pt is not a known code") << int(TranslateResult::Direction::toNative) << "pt" << "de"
                                                << NativeLanguage(NativeLanguage::de).nativeName()
                                                << NativeLanguage(NativeLanguage::de).country();
        QTest::newRow("pt-BR") << int(TranslateResult::Direction::toNative) << "pt-BR" << "tr"
                               << NativeLanguage(NativeLanguage::ptBR).nativeName()
                               << NativeLanguage(NativeLanguage::ptBR).country();
        QTest::newRow("no target") << int(TranslateResult::Direction::toNative) << QString() << "ja"
                                   << NativeLanguage(NativeLanguage::ja).nativeName()
                                   << NativeLanguage(NativeLanguage::ja).country();
    }
    void headerNamesTheTargetLanguage()
    {
        QFETCH(int, direction);
        QFETCH(QString, target);
        QFETCH(QString, native);
        QFETCH(QString, name);
        QFETCH(QString, country);
        // A null string in the target column stands for no target at all, which differs from an
        // empty one. The direction travels through the table as an int and is cast back here.
        TranslateResult result(QStringLiteral("x"), std::nullopt, std::nullopt, std::nullopt, {},
                               TranslateResult::Direction::Value(direction), std::nullopt, std::nullopt, std::nullopt,
                               std::nullopt, target.isNull() ? std::nullopt : std::optional<QString>(target));
        TranslateResultModel model;
        // The looked-up language is dereferenced directly, so the native column must hold known
        // codes.
        model.setState(QStringLiteral("done"), {}, result, *NativeLanguage::fromRawValue(native));
        QCOMPARE(model.languageName(), name);
        QCOMPARE(model.flagCountry(), country);
    }

    // The rows of an answer: the tone capsule, the meaning, notes, phrase and idioms.
    void rowsOfAnAnswer_data()
    {
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<QString>("toneNote");
        QTest::addColumn<int>("idioms");
        QTest::addColumn<QString>("toneLabel");
        QTest::addColumn<bool>("showsMeaning");
        QTest::addColumn<bool>("showsToneNote");
        QTest::addColumn<QString>("idiomsHeading");
        // White space around the tone is dropped and the first letter raised, so " casual\t" gives
        // the label "Casual".
        QTest::newRow("casual with spaces") << " casual\t" << "m" << "n" << 1 << "Casual" << true << true << "Idiom";
        // An empty string is a value that is present, unlike the null QString() of the next row.
        // An empty meaning hides its row, but an empty tone note still counts as shown, and a tone
        // of spaces leaves no label.
        QTest::newRow("tone of spaces only") << "   " << "" << "" << 2 << "" << false << true << "Idioms";
        QTest::newRow("nothing") << QString() << QString() << QString() << 0 << "" << false << false << "";
        QTest::newRow("three idioms") << "formal" << "m" << QString() << 3 << "Formal" << true << false << "Idioms";
    }
    void rowsOfAnAnswer()
    {
        QFETCH(QString, tone);
        QFETCH(QString, meaning);
        QFETCH(QString, toneNote);
        QFETCH(int, idioms);
        QFETCH(QString, toneLabel);
        QFETCH(bool, showsMeaning);
        QFETCH(bool, showsToneNote);
        QFETCH(QString, idiomsHeading);
        // Null becomes an absent value and "" stays a present, empty one; the rows above depend on
        // this difference.
        const auto optional = [](const QString &s) { return s.isNull() ? std::nullopt : std::optional<QString>(s); };
        QList<TranslateResult::Idiom> list;
        for (int i = 0; i < idioms; ++i)
            list.append({QStringLiteral("<b>%1</b>").arg(i), QStringLiteral("meaning")});
        TranslateResult result(QStringLiteral("<i>Hi</i>"), optional(meaning), optional(tone), optional(toneNote), list,
                               TranslateResult::Direction::toNative);
        TranslateResultModel model;
        model.setState(QStringLiteral("done"), {}, result, NativeLanguage::tr);
        QVERIFY(model.hasResult());
        QCOMPARE(model.toneLabel(), toneLabel);
        // Without a label the accessible name is empty too, not a bare "Tone: ".
        QCOMPARE(model.toneAccessibleName(), toneLabel.isEmpty() ? QString() : QStringLiteral("Tone: ") + toneLabel);
        QCOMPARE(model.showsMeaning(), showsMeaning);
        QCOMPARE(model.showsToneNote(), showsToneNote);
        QCOMPARE(model.idiomsHeading(), idiomsHeading);
        QCOMPARE(model.idioms().size(), idioms);
        QVERIFY(!model.showsChunk());
        // Service text is passed on as it came; the view shows it as plain text.
        QCOMPARE(model.translation(), QStringLiteral("<i>Hi</i>"));
    }

    // The bottom bar of each phase.
    void bottomBarPerPhase_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<bool>("canTranslate");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("lastKeys");
        QTest::addColumn<double>("lastOpacity");
        QTest::newRow("idle") << "idle" << false << true << "Tab: back to Fix" << QStringList{"Translate"}
                              << QStringList{"↩"} << 1.0;
        // A blank field changes only the opacity of Translate; its title and key stay as they are.
        QTest::newRow("idle, blank field") << "idle" << false << false << "Tab: back to Fix"
                                           << QStringList{"Translate"} << QStringList{"↩"} << 0.5;
        QTest::newRow("failed") << "failed" << false << true << "Tab: back to Fix" << QStringList{"Translate"}
                                << QStringList{"↩"} << 1.0;
        QTest::newRow("loading") << "loading" << false << true << "Translating…" << QStringList{"Cancel"}
                                 << QStringList{"esc"} << 1.0;
        // The answer's bar has two buttons. The last one carries the Ctrl+Return shortcut, while
        // plain Return belongs to Copy, as the key table below shows.
        QTest::newRow("done") << "done" << false << true << "" << QStringList{"Copy", "Copy & Close"}
                              << QStringList{"Ctrl", "↩"} << 1.0;
        QTest::newRow("done, copied") << "done" << true << true << "" << QStringList{"Copied", "Copy & Close"}
                                      << QStringList{"Ctrl", "↩"} << 1.0;
    }
    void bottomBarPerPhase()
    {
        QFETCH(QString, phase);
        QFETCH(bool, copied);
        QFETCH(bool, canTranslate);
        QFETCH(QString, note);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, lastKeys);
        QFETCH(double, lastOpacity);
        QCOMPARE(TranslatePanelModel::barNoteFor(phase), note);
        const QList<BarButton> buttons = TranslatePanelModel::buttonsFor(phase, copied, canTranslate);
        QStringList got;
        for (const BarButton &b : buttons)
            got.append(b.title);
        QCOMPARE(got, titles);
        // A mismatch in the titles has already left the test, and each row expects at least one
        // title, so there is a last button to read.
        QCOMPARE(buttons.last().keys, lastKeys);
        QCOMPARE(buttons.last().opacity, lastOpacity);
        // Copy is the prominent button once there is an answer, and its checkmark appears only
        // after copying. In idle and failed the single Translate button has the accent; for Cancel
        // in loading neither trait is checked.
        if (phase == QLatin1String("done")) {
            QVERIFY(buttons.first().prominent);
            QCOMPARE(buttons.first().symbol, copied ? QStringLiteral("checkmark") : QString());
        } else if (phase != QLatin1String("loading")) {
            QVERIFY(buttons.last().accent);
        }
    }

    void theKeysOfTheLayout_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("fieldFocused");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("command");
        using C = TranslateKeyCommand;
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        // With the field focused, plain Return is routed to submit in any of the phases tried
        // here, and what submit does is decided later by the model. Outside the field the phase
        // picks the command directly.
        QTest::newRow("Return in the field") << "idle" << true << int(Qt::Key_Return) << none << int(C::submit);
        QTest::newRow("Return in the field, loading") << "loading" << true << int(Qt::Key_Return) << none << int(C::submit);
        // The keypad's Enter arrives with its own modifier, which must not make it count as a
        // shortcut with a modifier.
        QTest::newRow("keypad Enter") << "done" << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << int(C::submit);
        // Focus outside the field makes Return act on the default chip: translate after a failure,
        // nothing while loading, copy when done.
        QTest::newRow("Return, default chip") << "failed" << false << int(Qt::Key_Return) << none << int(C::translate);
        QTest::newRow("Return outside, loading") << "loading" << false << int(Qt::Key_Return) << none << int(C::none);
        QTest::newRow("Return outside, done") << "done" << false << int(Qt::Key_Return) << none << int(C::copy);
        QTest::newRow("Ctrl+Return, done") << "done" << true << int(Qt::Key_Return) << ctrl << int(C::copyAndClose);
        // Ctrl+Return has a meaning only when there is an answer to copy; here it does not fall
        // back to sending.
        QTest::newRow("Ctrl+Return, idle") << "idle" << true << int(Qt::Key_Return) << ctrl << int(C::none);
        QTest::newRow("Tab in the field") << "loading" << true << int(Qt::Key_Tab) << none << int(C::toFix);
        QTest::newRow("Tab elsewhere") << "idle" << false << int(Qt::Key_Tab) << none << int(C::none);
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, and it does not switch the mode
        // although Tab in the field does.
        QTest::newRow("Shift+Tab") << "idle" << true << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << int(C::none);
        QTest::newRow("Escape") << "loading" << true << int(Qt::Key_Escape) << none << int(C::close);
        QTest::newRow("a letter") << "idle" << true << int(Qt::Key_A) << none << int(C::none);
    }
    void theKeysOfTheLayout()
    {
        QFETCH(QString, phase);
        QFETCH(bool, fieldFocused);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, command);
        QCOMPARE(int(TranslateKeyRouter::route(phase, fieldFocused, key, Qt::KeyboardModifiers(modifiers))), command);
    }

    // One Return press sends one request, whether it reaches the field or the default chip.
    void oneReturnSendsOneRequest_data()
    {
        QTest::addColumn<bool>("fieldFocused");
        QTest::newRow("field") << true;
        QTest::newRow("default chip") << false;
    }
    void oneReturnSendsOneRequest()
    {
        QFETCH(bool, fieldFocused);
        PanelFixture p;
        p.model->setFieldFocused(fieldFocused);
        p.model->editText(QStringLiteral("Merhaba"));
        // The two rows take different routes, submit for the field and translate for the chip.
        // Both must end in a single call and a session generation of 1, so a press handled on both
        // routes would show up as a second request.
        QVERIFY(p.model->handleKey(Qt::Key_Return, Qt::NoModifier));
        QCOMPARE(p.calls().size(), 1);
        QCOMPARE(p.session->generation(), quint64(1));
    }

    // Return copies an answer only while it answers the field's text; Ctrl+Return copies
    // and closes; copying without an answer does nothing.
    void returnCopiesOnlyTheAnswerToTheField()
    {
        PanelFixture p;
        p.model->setFieldFocused(true);
        // Nothing has been asked yet, so copying reports false, leaves the clipboard without text
        // and does not raise the "Copied" mark.
        QVERIFY(!p.model->copyResult());
        QVERIFY(!p.clipboard.text());
        QVERIFY(!p.model->copied());

        QVERIFY(p.translated(QStringLiteral("Merhaba"), QStringLiteral("Hello")));
        // The phase is done and the field still holds "Merhaba", the text that was answered, so
        // submit copies instead of sending. The call count below stays at 1 to prove it.
        QVERIFY(p.model->handleKey(Qt::Key_Return, Qt::NoModifier));
        QCOMPARE(p.clipboard.text(), std::optional<QString>(QStringLiteral("Hello")));
        QVERIFY(p.model->copied());
        QCOMPARE(p.calls().size(), 1);
        QCOMPARE(p.closes, 0); // Return keeps the panel open

        // Typed during loading: the answer shows for the sent text, Return sends the new one.
        p.model->editText(QStringLiteral("Merhaba!"));
        // Editing after an answer takes the phase back to idle at once, so the next translate
        // counts as a new request.
        QCOMPARE(p.model->phase(), QStringLiteral("idle"));
        p.model->perform(TranslateKeyCommand::translate);
        p.model->editText(QStringLiteral("Merhaba dünya"));
        QCOMPARE(p.model->phase(), QStringLiteral("loading")); // edits while loading change nothing
        p.calls().last().answer.resolve(answer(QStringLiteral("Hello!")));
        QVERIFY(AsyncTest::waitUntil([&] { return p.model->phase() == QLatin1String("done"); }));
        // The field now reads "Merhaba dünya", but the answer belongs to the sent "Merhaba!" and
        // is shown all the same.
        QCOMPARE(p.model->result()->translation(), QStringLiteral("Hello!"));
        // A marker on the clipboard makes a wrong copy visible: if Return copied "Hello!",
        // "before" would be gone. Instead the field differs from the answered text, so Return
        // sends the third request.
        p.clipboard.setText(QStringLiteral("before"));
        QVERIFY(p.model->handleKey(Qt::Key_Return, Qt::NoModifier));
        QCOMPARE(p.clipboard.text(), std::optional<QString>(QStringLiteral("before")));
        QCOMPARE(p.calls().size(), 3);
        QCOMPARE(p.calls().last().request.text, QStringLiteral("Merhaba dünya"));
        p.calls().last().answer.resolve(answer(QStringLiteral("Hello world")));
        QVERIFY(AsyncTest::waitUntil([&] { return p.model->phase() == QLatin1String("done"); }));

        // The third answer matches the field, and this shortcut both copies and closes. It is the
        // first close in the test, so the count goes from 0 to 1.
        QVERIFY(p.model->handleKey(Qt::Key_Return, Qt::ControlModifier));
        QCOMPARE(p.clipboard.text(), std::optional<QString>(QStringLiteral("Hello world")));
        QCOMPARE(p.closes, 1);
    }

    // "Copied" shows for 1.2 s, and goes at once when a new request starts.
    void copiedClearsAfterAMomentOrOnANewPhase()
    {
        PanelFixture p;
        QVERIFY(p.translated(QStringLiteral("Merhaba"), QStringLiteral("Hello")));
        p.model->press(QStringLiteral("copy"));
        QVERIFY(p.model->copied());
        QCOMPARE(p.model->leadingChip().value(QStringLiteral("title")).toString(), QStringLiteral("Copied"));
        // Time passes only when the test moves this clock. Settling afterwards lets the work that
        // waited for it run; without that the mark could still be up when it is checked.
        p.f.clock.advance(TranslatePanelModel::copiedFor);
        SessionFixture::settle();
        QVERIFY(!p.model->copied());

        p.model->press(QStringLiteral("copy"));
        QVERIFY(p.model->copied());
        // An edit leaves the done phase, and the mark must be gone straight away, with no time
        // passed on the clock.
        p.model->editText(QStringLiteral("Merhaba!"));
        QVERIFY(!p.model->copied());
        // The wait begun by the second copy is run out as well before the fixture is torn down.
        p.f.clock.advance(TranslatePanelModel::copiedFor);
        SessionFixture::settle();
    }

    // Cancel closes the panel only: the request still lands in the session.
    void cancelClosesThePanelOnly()
    {
        PanelFixture p;
        p.model->editText(QStringLiteral("Merhaba"));
        p.model->press(QStringLiteral("translate"));
        // While loading, the trailing chip is Cancel, and its press goes by the id "cancel", not
        // by the title.
        QCOMPARE(p.model->trailingChip().value(QStringLiteral("title")).toString(), QStringLiteral("Cancel"));
        p.model->press(QStringLiteral("cancel"));
        QCOMPARE(p.closes, 1);
        // The call from before the cancel is still open. Resolving it must take the phase to done,
        // which would fail if closing the panel also dropped the request.
        p.calls()[0].answer.resolve(answer(QStringLiteral("Hello")));
        QVERIFY(AsyncTest::waitUntil([&] { return p.model->phase() == QLatin1String("done"); }));
    }

    // A blank field dims Translate; pressing it clears the answer and sends nothing.
    void aBlankTranslateClearsTheAnswer()
    {
        PanelFixture p;
        QVERIFY(p.translated(QStringLiteral("Merhaba"), QStringLiteral("Hello")));
        p.model->editText(QStringLiteral("  "));
        // Two spaces count as blank. The chip is only dimmed, not disabled, so the press below
        // still reaches the model.
        QCOMPARE(p.model->trailingChip().value(QStringLiteral("opacity")).toDouble(), 0.5);
        p.model->press(QStringLiteral("translate"));
        // Still the one call made by the first translation: the blank text was not sent, though
        // the session's result is cleared.
        QCOMPARE(p.calls().size(), 1);
        QVERIFY(!p.session->result());
        QCOMPARE(p.model->phase(), QStringLiteral("idle"));
    }

    // Tab and the mode switch hand the mode change to the owner; the switch shows the
    // mode it is told.
    void theModeSwitch()
    {
        PanelFixture p;
        p.model->setFieldFocused(true);
        // Tab changes the mode only from the field, which is why the focus is set first.
        QVERIFY(p.model->handleKey(Qt::Key_Tab, Qt::NoModifier));
        QCOMPARE(p.toFix, 1);
        ModeSwitchModel &modes = *p.model->modes();
        QCOMPARE(modes.tooltip(), QStringLiteral("Fix or Translate (Tab)"));
        // This list is a snapshot of the switch, with Fix at index 0 and Translate at index 1. It
        // does not follow later changes, so the check after setActive asks for the segments again.
        QVariantList segments = modes.segments();
        QCOMPARE(segments[0].toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Fix"));
        QVERIFY(!segments[0].toMap().value(QStringLiteral("selected")).toBool());
        QVERIFY(segments[1].toMap().value(QStringLiteral("selected")).toBool());
        QVERIFY(segments[0].toMap().value(QStringLiteral("enabled")).toBool());
        // Picking a segment calls the owner's callback for it, even for Translate, which is
        // already selected. The Fix count becomes 2, one from Tab and one from this pick.
        modes.pick(0);
        modes.pick(1);
        QCOMPARE(p.toFix, 2);
        QCOMPARE(p.toTranslate, 1);
        // The owner's word moves the selection: once this layout is inactive, Fix is the selected
        // segment.
        p.model->setActive(false);
        QVERIFY(modes.segments()[0].toMap().value(QStringLiteral("selected")).toBool());
    }

    void theExplanationNamesTheNativeLanguage()
    {
        // The language name is put in twice, once as the target of foreign messages and once as
        // the language whose text becomes English, so both places have to be filled.
        QCOMPARE(TranslatePanelModel::explanationFor(QStringLiteral("Türkçe")),
                 QStringLiteral("A message in another language becomes Türkçe, with its point, its tone and any "
                                "idioms explained. Text in Türkçe becomes natural English."));
        PanelFixture p;
        // The height is 0 while idle and becomes loadingHeight as soon as the request is on its
        // way; the call is left unanswered so that the phase stays loading.
        QCOMPARE(p.model->fixedHeight(), 0);
        p.model->editText(QStringLiteral("Merhaba"));
        p.model->press(QStringLiteral("translate"));
        QCOMPARE(p.model->fixedHeight(), TranslatePanelModel::loadingHeight);
    }
};

FEXLO_TEST(TranslatePanelModelTest)
#include "TranslatePanelModelTest.moc"
