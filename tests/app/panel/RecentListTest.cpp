#include "app/panel/BottomBarModel.h"
#include "app/panel/PanelInputModel.h"
#include "app/panel/PanelSessionAdapter.h"
#include "app/panel/PanelViewModel.h"
#include "app/panel/RecentListModel.h"
#include "app/panel/ResultViewModel.h"
#include "app/panel/StatusLineModel.h"
#include "app/platform/fake/FakeClipboard.h"
#include "app/platform/fake/FakeTrustCheck.h"
#include "app/services/AccessibilityStatus.h"
#include "app/store/CheckEvent.h"
#include "app/store/ModelContainer.h"
#include "tests/app/store/FileSizeLimit.h"
#include "tests/app/session/SessionFixture.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

RecentCheck check(const QString &id, const QString &corrected, std::optional<QString> app = std::nullopt)
{
    RecentCheck made;
    made.id = id;
    made.corrected = corrected;
    made.date = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    made.sourceApp = std::move(app);
    return made;
}

// The panel's adapter over a session and a store holding `stored` checks, the newest
// last: in memory, or in the file at `storePath`.
struct RecentFixture
{
    SessionFixture f;
    FakeClipboard clipboard;
    QStringList log;
    std::unique_ptr<ModelContainer> store = makeModelContainer(true);
    PanelViewModel panel;
    ResultViewModel result{nullptr};
    PanelInputModel input;
    BottomBarModel bar;
    StatusLineModel status;
    RecentListModel recent;
    std::unique_ptr<PanelSessionAdapter> adapter;

    FakeTrustCheck trust;
    AccessibilityStatus access{trust};

    explicit RecentFixture(const QStringList &stored, const QString &storePath = {})
    {
        if (!storePath.isEmpty())
            store = makeModelContainer(false, storePath);
        trust.trusted = false;
        access.refresh();
        ModelContext &context = store->mainContext();
        QDateTime date = f.clock.now().addSecs(-3600);
        for (const QString &text : stored) {
            auto event = std::make_shared<CheckEvent>(date, InputMode::check, QStringLiteral("Editor"));
            event->corrected = text;
            event->original = QStringLiteral("I typed %1").arg(text);
            context.insert(event);
            date = date.addSecs(60);
        }
        context.save();
        PanelSessionAdapter::Services services;
        services.clipboard = &clipboard;
        services.clock = &f.clock;
        services.store = store.get();
        services.closePanel = [this] { log.append(QStringLiteral("close")); };
        services.seeAll = [this] { log.append(QStringLiteral("see all")); };
        services.access = &access;
        adapter = std::make_unique<PanelSessionAdapter>(
            *f.session, *f.prefs, PanelSessionAdapter::Views{&panel, &result, &input, &bar, &status, &recent},
            std::move(services));
    }

    bool key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { return adapter->handleKey(key, mods); }
};

} // namespace

class RecentListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The arrows walk the three newest checks and stop at the ends.
    void arrowsMoveTheSelection_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QList<int>>("selections");
        QTest::newRow("down four times") << "dddd" << QList<int>{0, 1, 2, 2};
        QTest::newRow("up from nothing") << "u" << QList<int>{0};
        QTest::newRow("down, down, up") << "ddu" << QList<int>{0, 1, 0};
    }
    void arrowsMoveTheSelection()
    {
        QFETCH(QString, keys);
        QFETCH(QList<int>, selections);
        RecentFixture r({QStringLiteral("Oldest."), QStringLiteral("One."), QStringLiteral("Two."),
                         QStringLiteral("Three.")});
        QVERIFY(r.recent.shown());
        QCOMPARE(r.recent.items().size(), 3);
        QCOMPARE(r.recent.items().first().corrected, QStringLiteral("Three."));
        for (qsizetype i = 0; i < keys.size(); ++i) {
            QVERIFY(r.key(keys.at(i) == u'd' ? Qt::Key_Down : Qt::Key_Up));
            QCOMPARE(r.recent.selection(), std::optional<qsizetype>(selections.at(i)));
        }
    }

    // Return copies the selected check (the first without a selection) and marks its row
    // for 1.5 seconds; a copy of another row in between keeps its own mark.
    void returnCopiesTheSelectedCheck()
    {
        RecentFixture r({QStringLiteral("One."), QStringLiteral("Two.")});
        QVERIFY(r.key(Qt::Key_Return));
        QCOMPARE(r.clipboard.text(), std::optional<QString>(QStringLiteral("Two.")));
        QCOMPARE(r.recent.rows().first().copyTitle, QStringLiteral("Copied"));
        QVERIFY(r.key(Qt::Key_Down));
        QVERIFY(r.key(Qt::Key_Down));
        r.f.clock.advance(std::chrono::milliseconds(1000));
        QVERIFY(r.key(Qt::Key_Return));
        QCOMPARE(r.clipboard.text(), std::optional<QString>(QStringLiteral("One.")));
        r.f.clock.advance(std::chrono::milliseconds(600));
        SessionFixture::settle();
        QCOMPARE(r.recent.copiedID(), std::optional<QString>(r.recent.items().at(1).id));
        r.f.clock.advance(std::chrono::milliseconds(1000));
        SessionFixture::settle();
        QCOMPARE(r.recent.copiedID(), std::nullopt);
        QCOMPARE(r.f.session->phase(), CorrectionPhase::input());
    }

    // Without recent checks Return submits the empty text, which shows the note.
    void returnWithoutRecentChecksShowsTheNote()
    {
        RecentFixture r({});
        QVERIFY(!r.recent.shown());
        QVERIFY(r.key(Qt::Key_Return));
        QVERIFY(!r.input.inlineNote().isEmpty());
        QCOMPARE(r.clipboard.text(), std::nullopt);
    }

    // Typing hides the list, and the arrows are the editor's again.
    void typingHidesTheList()
    {
        RecentFixture r({QStringLiteral("One.")});
        r.input.editText(QStringLiteral(" "));
        QVERIFY(!r.recent.shown());
        QVERIFY(!r.key(Qt::Key_Down));
    }

    // Ctrl+L closes the panel and opens the day's page; "See all" does the same.
    void seeAllClosesAndOpensTheProfile()
    {
        RecentFixture r({QStringLiteral("One.")});
        QVERIFY(r.key(Qt::Key_L, Qt::ControlModifier));
        QCOMPARE(r.log, (QStringList{QStringLiteral("close"), QStringLiteral("see all")}));
        r.recent.seeAll();
        QCOMPARE(r.log.size(), 4);
    }

    // Ctrl+R and a row's "Try again" show the selected check again, straight into a
    // rewrite from memory, without a request; Tab asks for translate mode and shows nothing.
    void recentKeysAndTryAgain_data()
    {
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Ctrl+R on the newest check") << 0 << "Ctrl+R" << "Two.";
        QTest::newRow("Ctrl+R on the second") << 2 << "Ctrl+R" << "One.";
        QTest::newRow("Try again on the second row") << 0 << "button" << "One.";
        QTest::newRow("Tab turns to translate, nothing shown") << 0 << "Tab" << "";
    }
    void recentKeysAndTryAgain()
    {
        QFETCH(int, downs);
        QFETCH(QString, how);
        QFETCH(QString, shown);
        RecentFixture r({QStringLiteral("One."), QStringLiteral("Two.")});
        QVERIFY(r.recent.retryAvailable());
        for (int i = 0; i < downs; ++i)
            QVERIFY(r.key(Qt::Key_Down));
        if (how == QLatin1String("button"))
            r.recent.retry(1);
        else if (how == QLatin1String("Tab"))
            QVERIFY(r.key(Qt::Key_Tab)); // the panel's: it asks for translate mode
        else
            QVERIFY(r.key(Qt::Key_R, Qt::ControlModifier));
        if (shown.isEmpty()) {
            QCOMPARE(r.f.session->phase(), CorrectionPhase::input());
            QVERIFY(!r.f.session->retrying());
        } else {
            QCOMPARE(r.f.session->phase(), CorrectionPhase::done());
            QVERIFY(r.f.session->retrying());
            QCOMPARE(r.f.session->result()->corrected, shown);
            QCOMPARE(r.f.session->input(), QStringLiteral("I typed %1").arg(shown));
        }
        QCOMPARE(r.f.liveAPI->calls.size(), 0);
        QCOMPARE(r.log, QStringList{});
    }

    // The English-first counts of the status line come from today's stored checks.
    void todaysCountsReachTheStatusLine()
    {
        RecentFixture r({QStringLiteral("One."), QStringLiteral("Two.")});
        QCOMPARE(r.adapter->state().englishFirstToday, 2);
        QCOMPARE(r.adapter->state().nativeOnlyToday, 0);
        QCOMPARE(r.adapter->state().recentCount, 2);
    }

    // The stored checks are read again when the store saved, not at every renewal of the
    // views: renewals seconds apart leave the rows alone (a check inserted but not yet
    // saved does not show), the save brings it in, and a day later the ages move.
    void readAgainWhenTheStoreSaves()
    {
        RecentFixture r({QStringLiteral("One."), QStringLiteral("Two.")});
        r.f.session->reset(std::nullopt);
        SessionFixture::settle();
        QVERIFY(r.recent.shown());
        QCOMPARE(r.recent.items().size(), 2);
        QSignalSpy changed(&r.recent, &RecentListModel::changed);
        ModelContext &context = r.store->mainContext();
        auto event = std::make_shared<CheckEvent>(r.f.clock.now(), InputMode::check, QStringLiteral("Editor"));
        event->corrected = QStringLiteral("Three.");
        context.insert(event);
        for (int k = 0; k < 5; ++k) {
            r.f.clock.advance(std::chrono::seconds(1));
            r.f.session->reset(std::nullopt);
            r.f.session->setDrillRevision(r.f.session->drillRevision() + 1);
            SessionFixture::settle();
        }
        QCOMPARE(changed.size(), 0);
        QCOMPARE(r.recent.items().size(), 2);
        QVERIFY(context.save());
        SessionFixture::settle();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(r.recent.items().size(), 3);
        QCOMPARE(r.recent.items().first().corrected, QStringLiteral("Three."));
        r.f.clock.advance(std::chrono::hours(24));
        r.f.session->reset(std::nullopt);
        r.f.session->setDrillRevision(r.f.session->drillRevision() + 1);
        SessionFixture::settle();
        QCOMPARE(changed.size(), 2);
        QCOMPARE(r.recent.rows().first().age, QStringLiteral("yesterday"));
    }

    // While the store can't write (the disk is full) the runs' checks stay in memory and
    // no save tells of them, after the first failure: the recent list still shows each
    // one at the panel's next opening.
    void showsChecksTheStoreCouldNotWrite()
    {
        QTemporaryDir dir;
        RecentFixture r({QStringLiteral("One.")}, dir.filePath(QStringLiteral("store.sqlite")));
        QVERIFY(!r.store->isInMemory());
        ModelContext &context = r.store->mainContext();
        context.setRetryInterval(std::chrono::hours(1));
        FileSizeLimit full(64 * 1024);
        QVERIFY(full.isSet());
        for (int n = 1; n <= 2; ++n) {
            r.f.clock.advance(std::chrono::minutes(1));
            auto event = std::make_shared<CheckEvent>(r.f.clock.now(), InputMode::check, QStringLiteral("Editor"));
            event->corrected = QStringLiteral("Check %1 ").arg(n) + QString(128 * 1024, QLatin1Char('x'));
            context.insert(event);
            QVERIFY(!context.save());
            // The run ends, and the panel opens again on the empty input.
            r.f.session->setPhase(CorrectionPhase::done());
            SessionFixture::settle();
            r.f.session->reset(std::nullopt);
            SessionFixture::settle();
            QVERIFY(r.recent.shown());
            QCOMPARE(r.recent.items().size(), n + 1);
            QCOMPARE(r.recent.items().first().corrected, *event->corrected);
        }
    }

    // The input's trust row shows while selections can't be read, and goes as soon as
    // they can, without anything else happening; its button asks again.
    void trustRowFollowsTheDesktop()
    {
        RecentFixture r({});
        QVERIFY(r.input.trustMissing());
        r.trust.trusted = true;
        r.input.checkTrust();
        QVERIFY(!r.input.trustMissing());
    }

    // ---- the list model alone ----

    void rows_data()
    {
        QTest::addColumn<int>("checks");
        QTest::addColumn<int>("selection");
        QTest::addColumn<QList<bool>>("selected");
        QTest::addColumn<QString>("selectedText");
        QTest::newRow("no checks") << 0 << -1 << QList<bool>{} << "";
        QTest::newRow("nothing selected: the first") << 2 << -1 << QList<bool>{false, false} << "Check 0.";
        QTest::newRow("second selected") << 2 << 1 << QList<bool>{false, true} << "Check 1.";
    }
    void rows()
    {
        QFETCH(int, checks);
        QFETCH(int, selection);
        QFETCH(QList<bool>, selected);
        QFETCH(QString, selectedText);
        RecentListModel model;
        QList<RecentCheck> items;
        for (int i = 0; i < checks; ++i) {
            RecentCheck made = check(QString::number(i), QStringLiteral("Check %1.").arg(i));
            made.date = made.date.addSecs(-i);
            items.append(made);
        }
        model.setChecks(items, items.isEmpty() ? QDateTime() : items.first().date);
        model.setShown(true);
        for (int i = 0; i <= selection && i < checks + 4; ++i)
            model.moveSelection(1);
        QList<bool> marked;
        for (const RecentRow &row : model.rows())
            marked.append(row.selected);
        QCOMPARE(marked, selected);
        const auto chosen = model.selectedRecent();
        QCOMPARE(chosen ? chosen->corrected : QString(), selectedText);
    }

    // The list shrank under its selection: no row is marked and the first one is chosen.
    void selectionBeyondTheList()
    {
        RecentListModel model;
        RecentCheck first = check(QStringLiteral("a"), QStringLiteral("First."));
        RecentCheck second = check(QStringLiteral("b"), QStringLiteral("Second."));
        second.date = second.date.addSecs(-60);
        model.setChecks({first, second}, first.date);
        model.setShown(true);
        model.select(1);
        model.setChecks({first}, first.date);
        QCOMPARE(model.rows().size(), 1);
        QVERIFY(!model.rows().first().selected);
        QCOMPARE(model.selectedRecent()->corrected, QStringLiteral("First."));
    }

    void accessibleNames_data()
    {
        QTest::addColumn<std::optional<QString>>("app");
        QTest::addColumn<QString>("name");
        QTest::newRow("from an app") << std::optional<QString>(QStringLiteral("Mail")) << "Fine., Mail, 5 minutes ago";
        QTest::newRow("typed") << std::optional<QString>() << "Fine., typed, 5 minutes ago";
    }
    void accessibleNames()
    {
        QFETCH(std::optional<QString>, app);
        QFETCH(QString, name);
        RecentListModel model;
        const RecentCheck made = check(QStringLiteral("a"), QStringLiteral("Fine."), app);
        model.setChecks({made}, made.date.addSecs(300));
        QCOMPARE(model.rows().first().accessibleName, name);
        QCOMPARE(model.rows().first().age, QStringLiteral("5 min ago"));
    }

    // The row's age uses the named forms ("yesterday", "last week") with short units;
    // its accessible name ends with the same date in whole words.
    void ages_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("brief");
        QTest::addColumn<QString>("full");
        QTest::newRow("seconds") << qint64(20) << "now" << "now";
        QTest::newRow("a minute") << qint64(60) << "1 min ago" << "1 minute ago";
        QTest::newRow("hours") << qint64(7300) << "2 hr ago" << "2 hours ago";
        QTest::newRow("a day") << qint64(90000) << "yesterday" << "yesterday";
        QTest::newRow("days") << qint64(3 * 86400) << "3 days ago" << "3 days ago";
        QTest::newRow("a week") << qint64(8 * 86400) << "last week" << "last week";
        QTest::newRow("weeks") << qint64(15 * 86400) << "2 wk ago" << "2 weeks ago";
        QTest::newRow("a clock that went back") << qint64(-50) << "now" << "now";
    }
    void ages()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, brief);
        QFETCH(QString, full);
        RecentListModel model;
        const RecentCheck made = check(QStringLiteral("a"), QStringLiteral("Fine."), QStringLiteral("Mail"));
        model.setChecks({made}, made.date.addSecs(seconds));
        QCOMPARE(model.rows().first().age, brief);
        QCOMPARE(model.rows().first().accessibleName, QStringLiteral("Fine., Mail, ") + full);
    }

    // A row has one line: a check of several lines shows its first, an ellipsis marking
    // the rest; its accessible name still reads the whole text.
    void rowShowsTheFirstLine_data()
    {
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one line") << "Yesterday I went home." << "Yesterday I went home.";
        QTest::newRow("two lines") << "Yesterday I went home.\nThen I slept." << "Yesterday I went home.…";
        QTest::newRow("carriage returns") << "Hi Ana,\r\n\r\nSee you." << "Hi Ana,…";
        QTest::newRow("a blank first line") << "\n  \nYesterday I went home." << "Yesterday I went home.";
        QTest::newRow("trailing line break") << "Yesterday I went home.\n" << "Yesterday I went home.";
        QTest::newRow("spaces before the break") << "Hi Ana,   \nSee you." << "Hi Ana,…";
        QTest::newRow("line separator") << QString::fromUtf8("Hi Ana,\u2028See you.") << "Hi Ana,…";
    }
    void rowShowsTheFirstLine()
    {
        QFETCH(QString, corrected);
        QFETCH(QString, shown);
        RecentListModel model;
        const RecentCheck made = check(QStringLiteral("a"), corrected, QStringLiteral("Mail"));
        model.setChecks({made}, made.date.addSecs(300));
        QCOMPARE(model.rows().first().corrected, shown);
        QVERIFY(model.rows().first().accessibleName.startsWith(corrected + QStringLiteral(", Mail")));
    }

    // The list draws the newest few and leaves the selection alone when it changes.
    void keepsTheNewestChecks()
    {
        RecentListModel model;
        QList<RecentCheck> items;
        for (int i = 0; i < 5; ++i) {
            RecentCheck made = check(QString::number(i), QStringLiteral("Check %1.").arg(i));
            made.date = made.date.addSecs(i);
            items.append(made);
        }
        model.setChecks(items, items.last().date);
        QCOMPARE(model.items().size(), RecentListModel::limit);
        QCOMPARE(model.items().first().corrected, QStringLiteral("Check 4."));
        QVERIFY(!model.moveSelection(1)); // not shown
        model.setShown(true);
        QVERIFY(model.moveSelection(1));
        model.setChecks(items.mid(0, 1), items.last().date);
        QCOMPARE(model.selection(), std::optional<qsizetype>(0));
    }
};

FEXLO_TEST(RecentListTest)
#include "RecentListTest.moc"
