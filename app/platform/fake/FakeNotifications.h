#pragma once

#include "app/platform/DesktopNotifications.h"
#include "core/system/Completion.h"

#include <QList>
#include <utility>
#include <QPair>

#include <memory>

// Notifications in memory. `available` says whether a service answers; with `holdAsks`
// the availability answers wait until release() (to overlap runs in tests).
class FakeNotifications final : public DesktopNotifications
{
public:
    bool available = true;
    bool holdAsks = false;
    QList<QPair<QString, QString>> shown; // title, body
    int asks = 0;

    QCoro::Task<bool> isAvailable() override
    {
        ++asks;
        if (holdAsks) {
            auto gate = std::make_shared<Completion<>>();
            m_held.append(gate);
            auto waiting = gate->wait();
            co_await std::move(waiting);
        }
        co_return available;
    }
    QCoro::Task<bool> notify(QString title, QString body) override
    {
        if (!available)
            co_return false;
        shown.append({title, body});
        co_return true;
    }
    // Answers every held availability question, oldest first.
    void release()
    {
        const auto held = std::exchange(m_held, {});
        for (const auto &gate : held)
            gate->resolve();
    }
    int heldAsks() const { return int(m_held.size()); }

private:
    QList<std::shared_ptr<Completion<>>> m_held;
};
