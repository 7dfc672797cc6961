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
