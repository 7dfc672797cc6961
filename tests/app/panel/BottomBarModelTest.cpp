/*
 * Checks how the bottom bar's model turns a panel run state into buttons, a status line and a
 * pill, and which presses it lets through. The static buttonsFor is called directly, with each
 * button flattened to a string so that a whole list compares in one step. The other tests use a
 * live model: setState comes first, then a getter or a press, and the signal spies are attached
 * after the state is set so that they count only what the press emits. The data tables name phases
 * as strings, which phaseNamed turns into the values of the state.
 */
#include "app/panel/BottomBarModel.h"
#include "tests/app/panel/PanelPhaseNames.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

namespace {
// "id:title:opacity" per button, the way the table reads.
QStringList describe(const QList<BarButton> &buttons)
{
    // The keys follow the opacity, joined with a plus. Flags and symbol bring their own leading
    // colon, so an absent one leaves no empty field: a dimmed Go reads go:Go:0.5:↩:accent:default.
    QStringList parts;
    for (const BarButton &b : buttons) {
        // A button with neither of these two roles gets no suffix, as in the Copy and Back rows of
        // the table.
        QString role = b.role == BarButton::Role::defaultAction ? QStringLiteral(":default")
            : b.role == BarButton::Role::cancelAction           ? QStringLiteral(":cancel")
                                                                : QString();
        // This form of arg fills all the markers in one pass, so a percent sign with a digit
        // inside a title is not taken for a marker.
        parts.append(QStringLiteral("%1:%2:%3:%4%5%6%7%8")
                         .arg(b.id, b.title, QString::number(b.opacity), b.keys.join(u'+'),
                              b.prominent ? QStringLiteral(":prominent") : QString(),
                              b.accent ? QStringLiteral(":accent") : QString(),
                              b.symbol.isEmpty() ? QString() : QStringLiteral(":") + b.symbol, role));
    }
    return parts;
}
} // namespace

class BottomBarModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonsByPhase_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("retrying");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("input, empty: Go dimmed")
            << "input" << "" << false << false << QStringList{"go:Go:0.5:↩:accent:default"};
        QTest::newRow("input, blank: Go dimmed")
            << "input" << "  \n" << false << false << QStringList{"go:Go:0.5:↩:accent:default"};
        QTest::newRow("input, text") << "input" << "Hi" << false << false << QStringList{"go:Go:1:↩:accent:default"};
        QTest::newRow("failed, text") << "failed" << "Hi" << false << false << QStringList{"go:Go:1:↩:accent:default"};
        QTest::newRow("reading, empty: Cancel")
            << "reading" << "" << false << false << QStringList{"cancel:Cancel:1:esc:cancel"};
        // While reading, one space is enough to swap Cancel for Go at opacity 1. The input phase
        // treats blanks differently: there the same button stays at 0.5.
        QTest::newRow("reading, a space typed: Go at full opacity")
            << "reading" << " " << false << false << QStringList{"go:Go:1:↩:accent:default"};
        QTest::newRow("streaming: Cancel")
            << "streaming" << "Hi" << false << false << QStringList{"cancel:Cancel:1:esc:cancel"};
        QTest::newRow("done: Copy") << "done" << "Hi" << false << false << QStringList{"copy:Copy:1:↩:prominent"};
        // Only the title and the symbol change after copying. The id stays copy, so a press by id
        // is not affected by the mark.
        QTest::newRow("done, just copied")
            << "done" << "Hi" << false << true << QStringList{"copy:Copied:1:↩:prominent:checkmark"};
        // Retrying replaces Copy with two buttons, and their order in the list is part of the
        // comparison.
        QTest::newRow("done, rewriting")
            << "done" << "Hi" << true << false << QStringList{"check:Check:1:↩:prominent", "back:Back:1:esc"};
    }
    void buttonsByPhase()
    {
        QFETCH(QString, phase);
        QFETCH(QString, input);
        QFETCH(bool, retrying);
        QFETCH(bool, copied);
        QFETCH(QStringList, buttons);
        PanelRunState state;
        state.phase = phaseNamed(phase);
        state.input = input;
        state.retrying = retrying;
        QCOMPARE(describe(BottomBarModel::buttonsFor(state, copied)), buttons);
    }

    // Status and pill are not on together in these rows: the phases before or beside done show the
    // status, done shows the pill, and retrying within done shows neither. An empty pillTitle also
    // means no keys and no replace signal in the test body.
    void statusAndPill_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("retrying");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("status");
        QTest::addColumn<bool>("pill");
        QTest::addColumn<QString>("pillTitle");
        QTest::newRow("input") << "input" << false << true << true << false << "";
        QTest::newRow("streaming") << "streaming" << false << true << true << false << "";
        QTest::newRow("failed") << "failed" << false << true << true << false << "";
        QTest::newRow("done with a selection: Replace") << "done" << false << true << false << true << "Replace";
        // The pill is shown here with an empty title, so showsPill alone does not tell whether
        // Replace can be pressed.
        QTest::newRow("done with typed text: menu only") << "done" << false << false << false << true << "";
        QTest::newRow("rewriting: no pill") << "done" << true << true << false << false << "";
    }
    void statusAndPill()
    {
        QFETCH(QString, phase);
        QFETCH(bool, retrying);
        QFETCH(bool, selection);
        QFETCH(bool, status);
        QFETCH(bool, pill);
        QFETCH(QString, pillTitle);
        BottomBarModel model;
        PanelRunState state;
        state.phase = phaseNamed(phase);
        state.retrying = retrying;
        // Only the last value varies, taken from the selection column. The other three are the
        // same for each row and so decide nothing between them.
        state.source = SourceContext{QStringLiteral("Editor"), std::nullopt, 3, selection};
        model.setState(state);
        QCOMPARE(model.showsStatus(), status);
        QCOMPARE(model.showsPill(), pill);
        QCOMPARE(model.pillTitle(), pillTitle);
        QCOMPARE(model.pillKeys(), pillTitle.isEmpty() ? QStringList() : (QStringList{"Ctrl", "↩"}));
        QSignalSpy replace(&model, &BottomBarModel::replaceRequested);
        model.pressReplace();
        QCOMPARE(replace.size(), pillTitle.isEmpty() ? 0 : 1);
    }

    // The copied mark is kept by the model and not by PanelRunState, so it is setState that has to
    // drop it. A change of showActions within done keeps the mark, and the move from done to input
    // clears it.
    void copiedEndsWithThePhase()
    {
        BottomBarModel model;
        PanelRunState state;
        state.phase = PanelPhase::done;
        model.setState(state);
        model.setCopied(true);
        state.showActions = true;
        model.setState(state); // same phase: the mark stays
        QVERIFY(model.copied());
        state.phase = PanelPhase::input;
        model.setState(state);
        QVERIFY(!model.copied());
    }

    // A chip that is not shown cannot be pressed (a stale click after a phase change).
    void pressesOnlyReachShownButtons_data()
    {
        // An empty signal column means that none of the three spies may fire.
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("signal");
        QTest::newRow("Go while typing") << "input" << "go" << "go";
        QTest::newRow("Cancel while streaming") << "streaming" << "cancel" << "cancel";
        QTest::newRow("Copy when done") << "done" << "copy" << "copy";
        QTest::newRow("Copy while streaming") << "streaming" << "copy" << "";
        QTest::newRow("Go when done") << "done" << "go" << "";
    }
    void pressesOnlyReachShownButtons()
    {
        QFETCH(QString, phase);
        QFETCH(QString, id);
        QFETCH(QString, signal);
        BottomBarModel model;
        PanelRunState state;
        state.phase = phaseNamed(phase);
        // With text that is not blank, Go is at full opacity in the input phase, so the rows test
        // whether a button is shown and not whether it is dimmed.
        state.input = QStringLiteral("x");
        model.setState(state);
        QSignalSpy go(&model, &BottomBarModel::goRequested);
        QSignalSpy cancel(&model, &BottomBarModel::cancelRequested);
        QSignalSpy copy(&model, &BottomBarModel::copyRequested);
        model.press(id);
        // All three counts are checked in each row, so a press that reaches the wrong signal fails
        // just as a lost one does. For Copy while streaming all three must be 0.
        QCOMPARE(go.size(), signal == QLatin1String("go") ? 1 : 0);
        QCOMPARE(cancel.size(), signal == QLatin1String("cancel") ? 1 : 0);
        QCOMPARE(copy.size(), signal == QLatin1String("copy") ? 1 : 0);
    }
};

// The Q_OBJECT class is defined in a .cpp, so its generated meta-object code has to be included
// after the class, as the next line does.
FEXLO_TEST(BottomBarModelTest)
#include "BottomBarModelTest.moc"
