/*
 * Decides for each request which transport carries it. createRequest() either hands the call to
 * the base class unchanged or gathers method, body, redirect policy and timeout into an Exchange
 * and gives it to a new HttpReply. All those replies get the same pool, which is a child of the
 * session and so is deleted with it.
 */
#include "core/client/HttpSession.h"

#include "core/client/HttpConnectionPool.h"
#include "core/client/HttpReply.h"

using namespace Qt::StringLiterals;

HttpSession::HttpSession(QObject *parent)
    : QNetworkAccessManager(parent)
    , m_pool(new HttpConnectionPool(this))
{
}

QNetworkReply *HttpSession::createRequest(Operation operation, const QNetworkRequest &request,
                                          QIODevice *outgoingData)
{
    const QString scheme = request.url().scheme().toLower();
    // A policy set on the request wins over the session's own.
    const QVariant policyAttribute = request.attribute(QNetworkRequest::RedirectPolicyAttribute);
    const auto policy = policyAttribute.isValid() ? policyAttribute.value<QNetworkRequest::RedirectPolicy>()
                                                  : redirectPolicy();
    // A body that is still being produced, or a redirect the caller decides on, stays
    // with Qt's transport.
    const bool ours = (scheme == "http"_L1 || scheme == "https"_L1)
        && (!outgoingData || !outgoingData->isSequential()) && policy != QNetworkRequest::UserVerifiedRedirectPolicy;
    if (!ours)
        return QNetworkAccessManager::createRequest(operation, request, outgoingData);

    HttpReply::Exchange exchange;
    switch (operation) {
    case HeadOperation:
        exchange.method = "HEAD";
        break;
    case GetOperation:
        exchange.method = "GET";
        break;
    case PutOperation:
        exchange.method = "PUT";
        break;
    case PostOperation:
        exchange.method = "POST";
        break;
    case DeleteOperation:
        exchange.method = "DELETE";
        break;
    default:
        // Custom requests carry their verb in this attribute, as the operation alone doesn't name
        // it.
        exchange.method = request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
        break;
    }
    // The device is not sequential here, so its content is there to be read in one go; the
    // exchange then holds its own copy.
    if (outgoingData)
        exchange.body = outgoingData->readAll();
    exchange.redirects = policy;
    // Zero on the request means no timeout was set there, so the session's value applies.
    exchange.transferTimeout = request.transferTimeout() > 0 ? request.transferTimeout() : transferTimeout();
    return new HttpReply(operation, request, std::move(exchange), m_pool, this);
}
