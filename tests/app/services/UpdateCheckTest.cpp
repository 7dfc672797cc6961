/*
 * Checks how UpdateCheck orders version strings, picks a release from an RSS feed, and turns a
 * fetched feed into an outcome with a title and a text. The feed() helper builds the XML that one
 * test parses directly and another serves from a loopback HTTP server. Each data function fills
 * the table for the slot it is named after, which runs once per row. The network test always
 * passes 1.4.0 as the installed version, so the served answer alone decides the outcome.
 */
#include "app/services/UpdateCheck.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestRegistry.h"

#include <QNetworkAccessManager>
#include <QTest>

using Answer = LoopbackHttpServer::Answer;

namespace {

// Items keep the order of the list. The strings go in unescaped, so they must not contain markup
// characters. An empty list gives a well-formed channel without items.
QByteArray feed(const QList<std::pair<QByteArray, QByteArray>> &releases)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\" xmlns:app=\"https://example.invalid/feed\">"
                     "<channel><title>Releases</title>";
    for (const auto &[version, link] : releases)
        xml += "<item><title>Release</title><app:version>" + version + "</app:version><link>" + link + "</link></item>";
    return xml + "</channel></rss>";
}

} // namespace

class UpdateCheckTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // 2: not comparable
        QTest::newRow("newer patch") << "1.2.1" << "1.2.0" << 1;
        QTest::newRow("same") << "1.2.0" << "1.2.0" << 0;
        QTest::newRow("missing parts are zero") << "1.2" << "1.2.0" << 0;
        // As text, "1.10.0" would sort before "1.9.0"; as numbers, 10 is above 9, which gives 1.
        QTest::newRow("numbers, not text") << "1.10.0" << "1.9.0" << 1;
        QTest::newRow("older") << "0.9" << "1.0" << -1;
        QTest::newRow("text after the number") << "1.2beta" << "1.2" << 2;
        QTest::newRow("empty") << "" << "1.0" << 2;
    }
    void versions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // An empty optional means the two have no order. It becomes 2, which no real comparison in
        // the table yields, so one int column covers both cases.
        QCOMPARE(UpdateCheck::compareVersions(a, b).value_or(2), order);
    }

    void theNewestReadableReleaseCounts()
    {
        // 2.0.0 is the highest but has a file link, and 1.x is no readable version, so 1.10.0 wins
        // over 1.3.0. It stands third, so taking the first or last item would fail.
        const UpdateCheck::Release newest = UpdateCheck::newestRelease(
            feed({{"1.3.0", "https://example.invalid/1.3"},
                  {"2.0.0", "file:///tmp/run-me"},      // no web page: skipped
                  {"1.10.0", "https://example.invalid/1.10"},
                  {"1.x", "https://example.invalid/bad"}}));
        QCOMPARE(newest.version, QStringLiteral("1.10.0"));
        QCOMPARE(newest.downloadPage, QUrl(QStringLiteral("https://example.invalid/1.10")));
    }

    void checksAgainstTheFeed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind"); // UpdateCheck::Outcome::Kind
        QTest::addColumn<QString>("title");
        const QByteArray page = "https://example.invalid/download";
        QTest::newRow("newer") << 200 << feed({{"1.5.0", page}}) << int(UpdateCheck::Outcome::Kind::newer)
                               << "A new version of Quendix is available";
        QTest::newRow("same") << 200 << feed({{"1.4.0", page}}) << int(UpdateCheck::Outcome::Kind::upToDate)
                              << "You're up to date";
        QTest::newRow("older") << 200 << feed({{"1.3.9", page}}) << int(UpdateCheck::Outcome::Kind::upToDate)
                               << "You're up to date";
        // The XML breaks off inside the version element: the 1.5 read up to there must not count
        // as a newer release.
        QTest::newRow("malformed") << 200 << QByteArray("<rss><channel><item><app:version>1.5")
                                   << int(UpdateCheck::Outcome::Kind::failed) << "Couldn't check for updates";
        // With no version to compare, the check fails instead of claiming to be up to date.
        QTest::newRow("no release") << 200 << feed({}) << int(UpdateCheck::Outcome::Kind::failed)
                                    << "Couldn't check for updates";
        QTest::newRow("not found") << 404 << QByteArray("nothing here") << int(UpdateCheck::Outcome::Kind::failed)
                                   << "Couldn't check for updates";
    }
    void checksAgainstTheFeed()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, title);
        LoopbackHttpServer server;
        server.enqueue(Answer::status(status, body, "application/rss+xml"));
        QNetworkAccessManager session;
        const QUrl address = server.baseUrl().resolved(QUrl(QStringLiteral("feed.xml")));
        const std::optional<UpdateCheck::Outcome> outcome =
            AsyncTest::run(UpdateCheck::check(&session, address, QStringLiteral("1.4.0")));
        // QVERIFY leaves the slot on failure, so the dereferences below need no check of their
        // own.
        QVERIFY(outcome);
        QCOMPARE(int(outcome->kind), kind);
        QCOMPARE(UpdateCheck::title(*outcome), title);
        // One check sends one request: the 404 row is not retried, and a newer release's page is
        // not fetched.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().method, QByteArray("GET"));
        QCOMPARE(server.requests().first().path, QByteArray("/feed.xml"));
        if (outcome->kind == UpdateCheck::Outcome::Kind::newer) {
            QCOMPARE(UpdateCheck::text(*outcome, QStringLiteral("1.4.0")),
                     QStringLiteral("Quendix 1.5.0 is out; you have 1.4.0. Open the download page?"));
            QCOMPARE(outcome->release.downloadPage, QUrl(QStringLiteral("https://example.invalid/download")));
        }
    }
};

FEXLO_TEST(UpdateCheckTest)
#include "UpdateCheckTest.moc"
