#include "core/client/Keychain.h"

#include "core/system/Completion.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

std::atomic<bool> abandoned{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

struct Outcome
{
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

// QtKeychain's jobs are asynchronous QObjects that finish on the event loop of the thread
// that started them. They run here on a private thread (QtKeychain runs one job at a
// time, in the order they were started), and each answer is handed back to the main
// thread, where the caller awaits it. Nothing ever waits for the Secret Service on the
// main thread.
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

    QCoro::Task<Read> read(QString service, QString key) override
    {
        QCoro::Task<Outcome> running = run([service, key] {
            auto *job = new QKeychain::ReadPasswordJob(service);
            job->setKey(key);
            return job;
        });
        const Outcome outcome = co_await std::move(running);
        co_return Read{status(outcome.error), outcome.data};
    }

    QCoro::Task<Status> write(QString service, QString key, QByteArray data) override
    {
        QCoro::Task<Outcome> running = run([service, key, data] {
            auto *job = new QKeychain::WritePasswordJob(service);
            job->setKey(key);
            // Stored as text (the Secret Service's plain form), so other tools read it as is.
            job->setTextData(QString::fromUtf8(data));
            return job;
        });
        const Outcome outcome = co_await std::move(running);
        co_return status(outcome.error);
    }

    QCoro::Task<Status> remove(QString service, QString key) override
    {
        QCoro::Task<Outcome> running = run([service, key] {
            auto *job = new QKeychain::DeletePasswordJob(service);
            job->setKey(key);
            return job;
        });
        const Outcome outcome = co_await std::move(running);
        co_return status(outcome.error);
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

    // Starts the job on the keychain's thread; its answer, or a failure once the store
    // has not answered within the limit.
    template<typename MakeJob>
    QCoro::Task<Outcome> run(MakeJob makeJob)
    {
        if (abandoned.load())
            co_return Outcome{};
        Completion<Outcome> answered;
        QMetaObject::invokeMethod(&m_context, [makeJob, answered] {
            QKeychain::Job *job = makeJob();
            job->setInsecureFallback(false);
            job->setAutoDelete(true);
            // Some back ends emit finished twice; only the first answer counts (the
            // completion takes the first one it is given).
            QObject::connect(job, &QKeychain::Job::finished, job, [answered](QKeychain::Job *done) {
                Outcome outcome{done->error(), {}};
                if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done); read && done->error() == QKeychain::NoError)
                    outcome.data = read->binaryData();
                // The completion belongs to the main thread: it is settled there, unless
                // the program is ending.
                QCoreApplication *application = QCoreApplication::instance();
                if (!application)
                    return;
                QMetaObject::invokeMethod(
                    application, [answered, outcome]() mutable { answered.resolve(std::move(outcome)); },
                    Qt::QueuedConnection);
            });
            job->start();
        });
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [answered]() mutable { answered.resolve(Outcome{}); });
        limit.start(answerLimit);
        Outcome outcome = co_await answered.wait();
        co_return outcome;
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
