#pragma once

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

// A session for tests whose code under test insists on an https address: it carries each
// https request for this machine to the plain loopback stand-in on the same port. The
// code under test builds and sends what it would send to a TLS server; only the wire
// below the session is plain.
class LoopbackHttpsSession : public QNetworkAccessManager
{
public:
    // The https form of a loopback stand-in's address.
    static QUrl https(QUrl url)
    {
        url.setScheme(QStringLiteral("https"));
        return url;
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &original, QIODevice *data) override
    {
        QUrl url = original.url();
        if (url.scheme() != QLatin1String("https") || !QHostAddress(url.host()).isLoopback())
            return QNetworkAccessManager::createRequest(op, original, data);
        url.setScheme(QStringLiteral("http"));
        QNetworkRequest plain(original);
        plain.setUrl(url);
        return QNetworkAccessManager::createRequest(op, plain, data);
    }
};
