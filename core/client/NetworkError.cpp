#include "core/client/NetworkError.h"

NetworkError::NetworkError(QNetworkReply::NetworkError code, const QString &description)
    : std::runtime_error(description.toStdString())
    , m_code(code)
{
}

QString NetworkError::description() const
{
    return QString::fromStdString(what());
}

bool NetworkError::comesFromStatus(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 201 && code <= 299) || error == QNetworkReply::ProtocolInvalidOperationError
        || (code >= 401 && code <= 499)
        // a redirect that is not followed (to another origin) is an answer too
        || error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError;
}
