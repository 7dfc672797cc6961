#pragma once

#include "core/FexloCoreExport.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

// The desktop's secret store: one secret per (service, key). Every call is asynchronous,
// so a store that is slow or never answers (an unlock prompt nobody answers) holds no
// thread; its caller awaits the answer. Main thread only: calls resume there.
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

    // A call of the Secret Service keychain that gets no answer in this time counts as
    // failed, so that the awaiting caller goes on.
    static constexpr std::chrono::seconds answerLimit{10};

    virtual ~Keychain();

    virtual QCoro::Task<Read> read(QString service, QString key) = 0;
    // Stores `data`, replacing any item of that service and key.
    virtual QCoro::Task<Status> write(QString service, QString key, QByteArray data) = 0;
    virtual QCoro::Task<Status> remove(QString service, QString key) = 0;

    // The Secret Service through QtKeychain, with no insecure fallback: where no Secret
    // Service answers, every call fails and nothing is written anywhere. One instance
    // per process, running its jobs on a thread of its own, in the order they were asked.
    static std::shared_ptr<Keychain> secretService();

    // Makes every call of the Secret Service keychain from now on fail at once. For a
    // program that is quitting: it starts nothing more with a keyring that may not
    // answer. Async-signal-safe (it only sets a lock-free flag).
    static void abandonWaits() noexcept;
};
