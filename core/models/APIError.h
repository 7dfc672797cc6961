#pragma once

#include "core/FexloCoreExport.h"

#include <QByteArray>
#include <QString>

#include <exception>

// The error of every service operation. A small closed set of cases; `errorDescription()`
// is the fixed text the user sees, `isOffline()` tells whether the service was out of
// reach. Cancellation is never an APIError (see OperationCancelled).
class FEXLOCORE_EXPORT APIError : public std::exception
{
public:
    enum class Case { Unreachable, Http, Stream, Decoding };

    // The service could not be reached (no network, timeout, refused, TLS failure).
    static APIError unreachable(const QString &message);
    // The service answered outside 200..299 (status 0: the answer was not HTTP).
    static APIError http(int status, const QString &code, const QString &message);
    // The correction stream reported an error event.
    static APIError stream(const QString &code, const QString &message);
    // An answer could not be read as the expected type.
    static APIError decoding(const QString &message);
    // The service answered but took longer than a whole answer may: a stream error with
    // the code "too_slow", since the service was in reach.
    static APIError tooSlow();

    Case kind() const { return m_case; }
    bool is(Case c) const { return m_case == c; }
    // 0 unless the case is Http.
    int status() const { return m_status; }
    // Empty unless the case is Http or Stream.
    QString code() const { return m_code; }
    // The payload text of every case (the description of unreachable and decoding).
    QString message() const { return m_message; }

    // The user-facing text, chosen by case and, for Http, by status.
    QString errorDescription() const;
    bool isOffline() const { return m_case == Case::Unreachable; }
    bool isTooSlow() const;

    bool operator==(const APIError &other) const;

    // The user-facing text in UTF-8.
    const char *what() const noexcept override;

private:
    APIError(Case c, int status, QString code, QString message);

    Case m_case;
    int m_status = 0;
    QString m_code;
    QString m_message;
    QByteArray m_what;
};
