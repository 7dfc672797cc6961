/*
 * Checks the actions menu of a finished run: which entries a typed query leaves, how the current
 * index moves and runs an entry, and how tall the menu is. The menu tests put the state from
 * doneRun into a PanelViewModel, attach it to an ActionsMenuModel and drive that model directly.
 * Results come back in two ways: as the rows of shown(), and as signals of the panel, not of the
 * menu, when an entry runs or the menu closes.
 */
#include "app/panel/ActionsMenuModel.h"
#include "core/text/NativeLanguage.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

namespace {
// A done run with a mistake that is still drilled and no server id: six entries with
// a native meaning, "Wrong?" disabled.
PanelRunState doneRun(bool runID)
{
    PanelRunState state;
    state.phase = PanelPhase::done;
    state.showActions = true;
    CorrectionResult result(CorrectionResult::Status::ok, InputMode::check, QStringLiteral("I went home."),
                            Mistake(QStringLiteral("goed"), QStringLiteral("went"), QStringLiteral("verb-tense"),
                                    QString(), QStringLiteral("Past of go.")),
                            std::nullopt, {}, std::nullopt);
    result.meaningTR = QStringLiteral("Eve gittim.");
    state.result = result;
    state.inDrill = true;
    // Without this the id keeps its default, the case in which "Wrong?" is dimmed.
    if (runID)
        state.runID = QStringLiteral("run-1");
    return state;
}

// Keeps the order of the rows, so comparing the result checks the order of the entries as well as
// the choice.
QStringList titles(const QVariantList &shown)
{
    QStringList list;
    for (const QVariant &row : shown)
        list.append(row.toMap().value(QStringLiteral("title")).toString());
    return list;
}
} // namespace

class ActionsMenuModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The current language is shared static state and names the "Copy Türkçe" entry, so it is set
    // again before each test row.
    void init() { NativeLanguage::setCurrent(NativeLanguage::tr); }

    void searchFilters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("empty");
        const QStringList all{"Listen", "Copy Türkçe", "Try again", "Explain more", "Mark as known", "Wrong?"};
        QTest::newRow("empty query") << "" << all << false;
        QTest::newRow("blanks only") << " \t " << all << false;
        QTest::newRow("trimmed, letter case ignored") << "  AGAIN " << QStringList{"Try again"} << false;
        // "Copy Türkçe" is rightly absent: its id, copy-native, contains an "a" but its title does
        // not.
        QTest::newRow("substring of several") << "a" << QStringList{"Try again", "Explain more", "Mark as known"} << false;
        QTest::newRow("ids and keys are not searched") << "known" << QStringList{"Mark as known"} << false;
        QTest::newRow("nothing") << "zzz" << QStringList{} << true;
    }
    void searchFilters()
    {
        QFETCH(QString, query);
        QFETCH(bool, empty);
        PanelViewModel panel;
        panel.setState(doneRun(true));
        ActionsMenuModel menu;
        menu.setPanel(&panel);
        menu.setQuery(query);
        QTEST(titles(menu.shown()), "titles");
        QCOMPARE(menu.empty(), empty);
        QCOMPARE(menu.emptyText(), QStringLiteral("No matching actions"));
        // The list keeps the height of the whole catalogue.
        QCOMPARE(menu.menuHeight(), 225);
    }

    void keysMoveAndRun()
    {
        PanelViewModel panel;
        panel.setState(doneRun(false));
        QSignalSpy requested(&panel, &PanelViewModel::actionRequested);
        QSignalSpy closed(&panel, &PanelViewModel::closeActionsRequested);
        ActionsMenuModel menu;
        menu.setPanel(&panel);
        // The index stops at both ends instead of wrapping: up from 0 stays on 0, and nine steps
        // down over six entries end on 5.
        menu.moveUp();
        QCOMPARE(menu.index(), 0);
        for (int i = 0; i < 9; ++i)
            menu.moveDown();
        QCOMPARE(menu.index(), 5);
        // "Wrong?" without a server id: dimmed, with its help, and Return runs nothing.
        const QVariantMap wrong = menu.shown().last().toMap();
        QCOMPARE(wrong.value(QStringLiteral("enabled")).toBool(), false);
        QCOMPARE(wrong.value(QStringLiteral("help")).toString(), QStringLiteral("Only for answers from the server"));
        // The index is still 5, so the key and the click both aim at the dimmed entry; neither may
        // run it or close the menu.
        menu.activate();
        menu.click(5);
        QCOMPARE(requested.count(), 0);
        QCOMPARE(closed.count(), 0);
        // A new query starts again on the first match.
        menu.setQuery(QStringLiteral("e"));
        QCOMPARE(menu.index(), 0);
        menu.hover(1);
        QCOMPARE(menu.index(), 1);
        menu.activate();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested[0][0].toString(), QStringLiteral("copy-native"));
        // Nothing matches: the arrows stay on 0 and Return does nothing.
        menu.setQuery(QStringLiteral("zzz"));
        menu.moveDown();
        QCOMPARE(menu.index(), 0);
        menu.activate();
        QCOMPARE(requested.count(), 1);
        // Closing by hand adds the second close signal; the first came from running copy-native,
        // and the empty list added none.
        menu.close();
        QCOMPARE(closed.count(), 2);
    }

    // The expected heights grow by 30 for each entry over a fixed 45: four entries give 45 + 4 *
    // 30 = 165. An empty catalogue keeps the height of one entry, 75.
    void heightFollowsTheCatalogue_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("height");
        QTest::newRow("none") << 0 << 75;
        QTest::newRow("one") << 1 << 75;
        QTest::newRow("four") << 4 << 165;
        QTest::newRow("six") << 6 << 225;
    }
    void heightFollowsTheCatalogue()
    {
        QFETCH(int, count);
        QTEST(ActionsMenuModel::heightFor(count), "height");
    }
};

FEXLO_TEST(ActionsMenuModelTest)
#include "ActionsMenuModelTest.moc"
