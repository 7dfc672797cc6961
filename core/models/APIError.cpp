/*
 * Builds service errors through named factories, each filling only the fields its case carries,
 * and turns them into the text the user reads. That text depends on the case, then on the status
 * for HTTP errors or on the received message for stream errors. It is also stored as UTF-8 at
 * construction, for code that handles the error as a plain std::exception.
 */
#include "core/models/APIError.h"

#include "core/text/Unicode.h"

APIError::APIError(Case c, int status, QString code, QString message)
    : m_case(c)
    , m_status(status)
    , m_code(std::move(code))
    , m_message(std::move(message))
{
    // what() returns a bare pointer and must not throw, so the bytes are made here and owned by
    // the object. The description reads the other members, which are already set at this point.
    m_what = errorDescription().toUtf8();
}

APIError APIError::unreachable(const QString &message)
{
    return APIError(Case::Unreachable, 0, {}, message);
}

APIError APIError::http(int status, const QString &code, const QString &message)
{
    return APIError(Case::Http, status, code, message);
}

APIError APIError::stream(const QString &code, const QString &message)
{
    return APIError(Case::Stream, 0, code, message);
}

APIError APIError::decoding(const QString &message)
{
    return APIError(Case::Decoding, 0, {}, message);
}

APIError APIError::tooSlow()
{
    return stream(QStringLiteral("too_slow"), QStringLiteral("The answer took too long. Try again."));
}

bool APIError::isTooSlow() const
{
    // Both parts matter: an HTTP error that carries the same code is not a slow answer.
    return m_case == Case::Stream && m_code == QLatin1String("too_slow");
}

QString APIError::errorDescription() const
{
    switch (m_case) {
    case Case::Unreachable:
        return QStringLiteral("Can't reach Quendix. Check your connection.");
    case Case::Http:
        // The exact statuses are tested before the range: 413 and 429 are also below 500 and would
        // otherwise get the general text. Status 0 does fall through to that text.
        if (m_status == 401 || m_status == 403)
            return QStringLiteral("Quendix couldn't sign you in to the server. Try again in a moment.");
        if (m_status == 413)
            return QStringLiteral("That's too long. Try a shorter text.");
        if (m_status == 429)
            return QStringLiteral("You reached today's limit. It resets tomorrow.");
        if (m_status == 503)
            return QStringLiteral("Quendix is paused for a moment. Try again soon.");
        if (m_status < 500)
            return QStringLiteral("Quendix couldn't do this. Try again.");
        return QStringLiteral("The Quendix server had a problem. Try again.");
    case Case::Stream:
        // The one case that shows its own message; tooSlow() relies on this for its wording.
        if (!m_message.isEmpty())
            return m_message;
        return QStringLiteral("Something went wrong while fixing.");
    case Case::Decoding:
        return QStringLiteral("The server sent something unexpected.");
    }
    return {};
}

bool APIError::operator==(const APIError &other) const
{
    // The stored UTF-8 text is left out because it follows from the compared fields.
    return m_case == other.m_case && m_status == other.m_status && Unicode::equal(m_code, other.m_code)
        && Unicode::equal(m_message, other.m_message);
}

const char *APIError::what() const noexcept
{
    // The pointer belongs to this object and must not be used after it is destroyed or assigned
    // to.
    return m_what.constData();
}
