#include "core/client/Keychain.h"

#include <qt6keychain/keychain.h>

#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

namespace {

// A job that gets no answer in this time counts as failed, so a hung keyring (a password
// prompt nobody answers) cannot block the caller for good.
constexpr auto kJobLimit = std::chrono::seconds(10);
// How often a waiting caller looks whether waits were abandoned.
constexpr auto kAbandonCheck = std::chrono::milliseconds(20);

std::atomic<bool> abandoned{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

struct Outcome
{
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

// QtKeychain's jobs are asynchronous QObjects that finish on the event loop of the thread
// that started them. They run here on a private thread, so a blocking call from any
// thread (the main one included) never spins the caller's event loop re-entrantly.
class SecretServiceKeychain final : public Keychain
{
public:
    SecretServiceKeychain()
    {
        m_thread.setObjectName(QStringLiteral("fexlo-keychain"));
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }

    ~SecretServiceKeychain() override
    {
        m_thread.quit();
        m_thread.wait();
    }

    Read read(const QString &service, const QString &key) override
    {
        const Outcome outcome = run([service, key] {
            auto *job = new QKeychain::ReadPasswordJob(service);
            job->setKey(key);
            return job;
        });
        return Read{status(outcome.error), outcome.data};
    }

    Status write(const QString &service, const QString &key, const QByteArray &data) override
    {
        return status(run([service, key, data] {
                          auto *job = new QKeychain::WritePasswordJob(service);
                          job->setKey(key);
                          // Stored as text (the Secret Service's plain form), so other tools read it as is.
                          job->setTextData(QString::fromUtf8(data));
                          return job;
                      }).error);
    }

    Status remove(const QString &service, const QString &key) override
    {
        return status(run([service, key] {
                          auto *job = new QKeychain::DeletePasswordJob(service);
                          job->setKey(key);
                          return job;
                      }).error);
    }

private:
    static Status status(QKeychain::Error error)
    {
        switch (error) {
        case QKeychain::NoError:
            return Status::Ok;
        case QKeychain::EntryNotFound:
            return Status::NotFound;
        default:
            return Status::Failed;
        }
    }

    template<typename MakeJob>
    Outcome run(MakeJob makeJob)
    {
        // Shared with the job's handler, which may outlive this call after a time-out.
        if (abandoned.load())
            return Outcome{};
        auto promise = std::make_shared<std::promise<Outcome>>();
        auto future = promise->get_future();
        QMetaObject::invokeMethod(&m_context, [makeJob, promise] {
            QKeychain::Job *job = makeJob();
            job->setInsecureFallback(false);
            job->setAutoDelete(true);
            // Some back ends emit finished twice; only the first answer counts.
            auto answered = std::make_shared<bool>(false);
            QObject::connect(job, &QKeychain::Job::finished, job, [promise, answered](QKeychain::Job *done) {
                if (std::exchange(*answered, true))
                    return;
                Outcome outcome{done->error(), {}};
                if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done); read && done->error() == QKeychain::NoError)
                    outcome.data = read->binaryData();
                promise->set_value(std::move(outcome));
            });
            job->start();
        });
        const auto giveUp = std::chrono::steady_clock::now() + kJobLimit;
        while (future.wait_for(kAbandonCheck) != std::future_status::ready) {
            if (abandoned.load() || std::chrono::steady_clock::now() >= giveUp)
                return Outcome{};
        }
        return future.get();
    }

    QThread m_thread;
    QObject m_context;
};

} // namespace

Keychain::~Keychain() = default;

void Keychain::abandonWaits() noexcept
{
    abandoned.store(true);
}

std::shared_ptr<Keychain> Keychain::secretService()
{
    // Made once and kept for the life of the process: its thread must outlive every store.
    static auto *instance = new std::shared_ptr<Keychain>(std::make_shared<SecretServiceKeychain>());
    return *instance;
}
