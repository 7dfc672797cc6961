#pragma once

#include "core/FexloCoreExport.h"

#include <QNetworkReply>
#include <QString>

#include <stdexcept>

// A loading failure as the network layer reports it (refused, timed out, host not found,
// TLS failure, connection cut...). The live client turns it into APIError::unreachable;
// the few operations that pass platform errors on unmapped throw it as it is.
class FEXLOCORE_EXPORT NetworkError : public std::runtime_error
{
public:
    NetworkError(QNetworkReply::NetworkError code, const QString &description);

    QNetworkReply::NetworkError code() const { return m_code; }
    QString description() const;

    // Whether Qt raises `error` for the HTTP status of an answer that did arrive (a 4xx,
    // a redirect it would not follow), as opposed to a failure of the transfer itself.
    static bool comesFromStatus(QNetworkReply::NetworkError error);

private:
    QNetworkReply::NetworkError m_code;
};
