#pragma once

#include "core/FexloCoreExport.h"
#include "core/client/DeviceTokenStore.h"
#include "core/system/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

FEXLOCORE_EXPORT Q_DECLARE_LOGGING_CATEGORY(fexloAuthLog)

// Obtains this device's token from the service. A normal install asks the public service
// for a new device account; a legacy install asks the development server on the private
// network to link this device to its existing user id, and keeps the token only once the
// public service confirms it belongs to that id. Holds no state.
class FEXLOCORE_EXPORT DeviceAuth
{
public:
    DeviceAuth() = delete;

    // The reply of "auth/device".
    struct FEXLOCORE_EXPORT Issued
    {
        QString token;
        QString userID;
        std::optional<bool> linked;

        // Throws DecodingError when "token" or "user_id" is missing or not a string, or
        // "linked" is present and not a boolean.
        static Issued fromJson(const QJsonObject &json);
        bool operator==(const Issued &other) const = default;
    };

    // Makes sure `store` holds a token for the user; returns the user id for which a new
    // token was stored just now, or none. Never throws: failures are logged and give none.
    // When the keychain cannot say whether a token exists, nothing is requested: asking
    // for a new account then could move the user away from their history. Awaits the
    // keychain; stores the new token before it returns.
    static QCoro::Task<std::optional<QString>> ensure(QUrl publicBase, QUrl tailnet, QString userID, bool legacy,
                                                      QString name, std::shared_ptr<DeviceTokenStore> store,
                                                      QNetworkAccessManager *session, CancellationToken cancel = {});

    // POST "auth/device" once; throws APIError::http for a non-2xx reply, DecodingError for
    // a reply that does not decode, and loading failures as they come.
    static QCoro::Task<Issued> requestToken(QUrl base, std::optional<QString> userID, QString name,
                                            QNetworkAccessManager *session, CancellationToken cancel = {});

    // Whether the public service's "me" knows `token` as `userID`. False without a request
    // unless the address is https. Throws loading failures.
    static QCoro::Task<bool> verifyToken(QString token, QString userID, QUrl publicBase,
                                         QNetworkAccessManager *session, CancellationToken cancel = {});
};
