#pragma once

#include "core/FexloCoreExport.h"

#include <QByteArray>
#include <QPointer>

#include <utility>

class QNetworkReply;

// Owns one network reply for the coroutine that works with it. The reply has a second
// owner, its Qt parent (the session), which deletes it when the session goes; and a
// coroutine resumes from the event loop, some time after the signal that woke it, by
// which point the reply may be gone. So the handle watches the reply through a guarded
// pointer: get() is null once it is gone, and dropping the handle disconnects, aborts
// (when unfinished) and deletes only a reply that still exists. Main thread only.
class FEXLOCORE_EXPORT ReplyHandle
{
public:
    explicit ReplyHandle(QNetworkReply *reply = nullptr);
    ReplyHandle(ReplyHandle &&other) noexcept;
    ReplyHandle &operator=(ReplyHandle &&other) noexcept;
    ReplyHandle(const ReplyHandle &) = delete;
    ReplyHandle &operator=(const ReplyHandle &) = delete;
    ~ReplyHandle();

    // The reply, or null once it is gone (or was never there).
    QNetworkReply *get() const { return m_reply.data(); }
    // Disconnects, aborts and deletes (later) the reply now.
    void reset();

    // Appends what has arrived to `body`. When the body would pass `limit` bytes, or the
    // head declares more, it aborts the reply instead (which finishes it) and returns
    // false. Call it from the reply's own signals, while the reply surely exists.
    bool readInto(QByteArray &body, qsizetype limit) const;

private:
    QPointer<QNetworkReply> m_reply;
};
