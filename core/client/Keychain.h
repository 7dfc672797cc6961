#pragma once

#include "core/FexloCoreExport.h"

#include <QByteArray>
#include <QString>

#include <memory>

// A blocking view of the desktop's secret store: one secret per (service, key). Calls may
// come from any thread; each returns once the store has answered.
class FEXLOCORE_EXPORT Keychain
{
public:
    enum class Status {
        Ok,
        // The store answered that no such item exists: a known absence.
        NotFound,
        // Anything else: no Secret Service, a locked collection, a refusal, no answer in
        // time. Says nothing about whether an item exists.
        Failed,
    };

    struct Read
    {
        Status status = Status::Failed;
        QByteArray data;
    };

    virtual ~Keychain();

    virtual Read read(const QString &service, const QString &key) = 0;
    // Stores `data`, replacing any item of that service and key.
    virtual Status write(const QString &service, const QString &key, const QByteArray &data) = 0;
    virtual Status remove(const QString &service, const QString &key) = 0;

    // The Secret Service through QtKeychain, with no insecure fallback: where no Secret
    // Service answers, every call fails and nothing is written anywhere. One instance
    // per process, running its jobs on a thread of its own.
    static std::shared_ptr<Keychain> secretService();

    // Makes every wait of the Secret Service keychain, the current one and all later
    // ones, end at once as failed. For a program that is quitting: a keyring that is
    // slow to start (or a prompt nobody answers) must not hold the main thread while a
    // quit waits behind it. Async-signal-safe (it only sets a lock-free flag).
    static void abandonWaits() noexcept;
};
