/*
 * Turns a URL, a method and a timeout into a request with its transport rules already set, and
 * answers questions about addresses. make() fills in all but the body, which setJsonBody() can add
 * afterwards. The static URL helpers keep no state, so they can be called before any request
 * exists.
 */
#include "core/client/HttpRequest.h"

#include <QHostAddress>

using namespace Qt::StringLiterals;

HttpRequest HttpRequest::make(const QUrl &url, const QByteArray &method, std::chrono::milliseconds timeout)
{
    HttpRequest built;
    built.request.setUrl(url);
    built.request.setTransferTimeout(int(timeout.count()));
    built.request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    built.request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    built.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    built.method = method;
    return built;
}

void HttpRequest::setJsonBody(QByteArray json)
{
    body = std::move(json);
    request.setRawHeader("content-type", "application/json");
}

QUrl HttpRequest::appendingPath(QUrl base, const QString &path)
{
    // Joining in encoded form keeps an escape such as %2F in the base from turning into a
    // separator. Base path "/v1" or "/v1/" with "a b//c" gives "/v1/a%20b/c".
    QString encodedPath = base.path(QUrl::FullyEncoded);
    for (const QString &component : path.split(u'/', Qt::SkipEmptyParts)) {
        if (!encodedPath.endsWith(u'/'))
            encodedPath += u'/';
        encodedPath += QString::fromLatin1(QUrl::toPercentEncoding(component));
    }
    // The default mode would take "%20" as literal text and encode it again as "%2520".
    base.setPath(encodedPath, QUrl::TolerantMode);
    return base;
}

bool HttpRequest::mayCarryToken(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == "https"_L1)
        return true;
    if (scheme != "http"_L1)
        return false;
    const QString host = url.host();
    if (host.compare("localhost"_L1, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString HttpRequest::origin(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme + "://"_L1 + url.host().toLower() + u':'
        + QString::number(url.port(scheme == "https"_L1 ? 443 : 80));
}
