#pragma once

#include "app/platform/KeySender.h"

#include <QList>

#include <functional>

// Records the shortcuts sent; `onSend` plays the other application's answer.
class FakeKeySender final : public KeySender
{
public:
    QList<EditKey> sent;
    std::function<void(EditKey)> onSend;

    QCoro::Task<void> send(EditKey key, CancellationToken) override
    {
        sent.append(key);
        if (onSend)
            onSend(key);
        co_return;
    }
};
