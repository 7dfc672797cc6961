/*
 * Cleans up and reads a network reply; a move empties its source, so a single handle does the
 * cleanup, and assignment and destruction both go through reset().
 */
#include "core/client/ReplyHandle.h"

#include <QNetworkReply>

ReplyHandle::ReplyHandle(QNetworkReply *reply)
    : m_reply(reply)
{
}

ReplyHandle::ReplyHandle(ReplyHandle &&other) noexcept
    : m_reply(std::exchange(other.m_reply, nullptr))
{
}

ReplyHandle &ReplyHandle::operator=(ReplyHandle &&other) noexcept
{
    if (this != &other) {
        reset();
        m_reply = std::exchange(other.m_reply, nullptr);
    }
    return *this;
}

ReplyHandle::~ReplyHandle()
{
    reset();
}

void ReplyHandle::reset()
{
    QNetworkReply *reply = std::exchange(m_reply, nullptr).data();
    if (!reply)
        return;
    // Must come before abort(), which emits finished() at once and would otherwise run handlers
    // while the handle is being dropped.
    reply->disconnect();
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
}

bool ReplyHandle::readInto(QByteArray &body, qsizetype limit) const
{
    QNetworkReply *reply = get();
    // Nothing to read is not an overrun, so this reports success.
    if (!reply || !reply->isOpen())
        return true;
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (body.size() + reply->bytesAvailable() > limit || (declared.isValid() && declared.toLongLong() > limit)) {
        reply->abort();
        return false;
    }
    body += reply->readAll();
    return true;
}
