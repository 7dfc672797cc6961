/*
 * Turns a release feed into one outcome the user can be told. check fetches the feed,
 * newestRelease picks the highest version among its items, and compareVersions ranks that against
 * the running version. Failures on the way are thrown as exceptions, which check folds into a
 * failed outcome, cancellation excepted. title and text then put the outcome into words.
 */
#include "app/services/UpdateCheck.h"

#include "core/client/Brand.h"
#include "core/client/LiveAPIClient.h"

#include <QNetworkRequest>
#include <QVersionNumber>
#include <QXmlStreamReader>

#include <stdexcept>

namespace UpdateCheck {

namespace {

// Accepts the text when all of it, apart from outer white space, is a version: "1.2" parses, while
// "1.2-beta" leaves a suffix at index 3 and gives nothing.
std::optional<QVersionNumber> parseVersion(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype suffix = 0;
    const QVersionNumber version = QVersionNumber::fromString(trimmed, &suffix);
    if (version.isNull() || suffix != trimmed.size())
        return std::nullopt;
    return version;
}

} // namespace

std::optional<int> compareVersions(const QString &a, const QString &b)
{
    const std::optional<QVersionNumber> left = parseVersion(a);
    const std::optional<QVersionNumber> right = parseVersion(b);
    if (!left || !right)
        return std::nullopt;
    // Without normalized(), QVersionNumber would rank "1.2.0" above "1.2" for having more
    // segments.
    const int order = QVersionNumber::compare(left->normalized(), right->normalized());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

Release newestRelease(const QByteArray &feed)
{
    QXmlStreamReader reader(feed);
    std::optional<Release> newest;
    // The item being read. It is empty outside an <item>, which keeps the channel's own <link>
    // from being taken for a download page.
    std::optional<Release> item;
    QString element;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            element = reader.name().toString();
            if (element == QLatin1String("item")) {
                item = Release();
            } else if (item && (element == QLatin1String("version") || element == QLatin1String("link"))) {
                // Reads through the end tag. A child element in here raises a reader error, which
                // is reported after the loop.
                const QString value = reader.readElementText().trimmed();
                if (element == QLatin1String("version"))
                    item->version = value;
                else
                    item->downloadPage = QUrl(value, QUrl::StrictMode);
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("item") && item) {
            // Only a release with a version and a web page to open counts.
            const QString scheme = item->downloadPage.scheme();
            // An item that fails a test is skipped without spoiling the rest of the feed. Of two
            // equal versions the one listed first stays, because the comparison must exceed 0.
            if (parseVersion(item->version) && item->downloadPage.isValid()
                && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
                && (!newest || compareVersions(item->version, newest->version).value_or(0) > 0))
                newest = item;
            item.reset();
        }
    }
    // Checked before the result: a truncated feed may already have yielded a release, which is
    // then discarded with it.
    if (reader.hasError())
        throw std::runtime_error("the update feed is not well-formed: " + reader.errorString().toStdString());
    if (!newest)
        throw std::runtime_error("the update feed lists no release");
    return *newest;
}

QCoro::Task<Outcome> check(QNetworkAccessManager *session, QUrl feed, QString currentVersion,
                           CancellationToken cancel)
{
    Outcome outcome;
    try {
        QNetworkRequest request(feed);
        request.setTransferTimeout(30'000);
        LiveAPIClient::Request get;
        get.request = request;
        get.method = QByteArrayLiteral("GET");
        auto loading = LiveAPIClient::load(session, get, cancel);
        const LiveAPIClient::Loaded loaded = co_await std::move(loading);
        if (loaded.status < 200 || loaded.status >= 300)
            throw std::runtime_error("the update feed answered " + std::to_string(loaded.status));
        outcome.release = newestRelease(loaded.body);
        // A current version that doesn't parse gives no order, which counts as 0 and so as up to
        // date.
        const int order = compareVersions(outcome.release.version, currentVersion).value_or(0);
        outcome.kind = order > 0 ? Outcome::Kind::newer : Outcome::Kind::upToDate;
    } catch (const OperationCancelled &) {
        // Passed on to the caller, so that a check that was called off doesn't show up as a failed
        // one.
        throw;
    } catch (const std::exception &error) {
        outcome.kind = Outcome::Kind::failed;
        outcome.message = QString::fromUtf8(error.what());
    }
    co_return outcome;
}

QString title(const Outcome &outcome)
{
    switch (outcome.kind) {
    case Outcome::Kind::newer:
        return QStringLiteral("A new version of ") + Brand::name() + QStringLiteral(" is available");
    case Outcome::Kind::upToDate:
        return QStringLiteral("You're up to date");
    case Outcome::Kind::failed:
        return QStringLiteral("Couldn't check for updates");
    }
    return {};
}

QString text(const Outcome &outcome, const QString &currentVersion)
{
    switch (outcome.kind) {
    case Outcome::Kind::newer:
        return Brand::name() + QStringLiteral(" ") + outcome.release.version + QStringLiteral(" is out; you have ")
            + currentVersion + QStringLiteral(". Open the download page?");
    case Outcome::Kind::upToDate:
        return Brand::name() + QStringLiteral(" ") + currentVersion + QStringLiteral(" is the newest version.");
    case Outcome::Kind::failed:
        // The wording stays general; the cause is kept in outcome.message.
        return QStringLiteral("The update feed could not be read. Try again later.");
    }
    return {};
}

} // namespace UpdateCheck
