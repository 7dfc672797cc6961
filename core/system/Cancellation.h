#pragma once

#include "core/FexloCoreExport.h"

#include <exception>
#include <functional>
#include <memory>

// Explicit cancellation for every operation that waits. A CancellationSource owns the
// right to cancel; the tokens it hands out are cheap to copy and only observe. A
// default-made token is never cancelled. Everything here lives on the main thread.

// Thrown by a cancelled wait. It is never turned into a service error.
class FEXLOCORE_EXPORT OperationCancelled : public std::exception
{
public:
    const char *what() const noexcept override;
};

namespace detail {
struct CancelState;
}

class FEXLOCORE_EXPORT CancellationToken
{
public:
    CancellationToken();

    bool isCancelled() const;
    // Throws OperationCancelled when cancelled.
    void throwIfCancelled() const;

    // Keeps a callback registered while it lives; dropping it unregisters.
    class FEXLOCORE_EXPORT Registration
    {
    public:
        Registration() = default;
        Registration(Registration &&other) noexcept;
        Registration &operator=(Registration &&other) noexcept;
        Registration(const Registration &) = delete;
        Registration &operator=(const Registration &) = delete;
        ~Registration();
        void reset();

    private:
        friend class CancellationToken;
        std::weak_ptr<detail::CancelState> m_state;
        quint64 m_id = 0;
    };

    // Calls `callback` once when the token is cancelled; at once when it already is
    // (then the returned registration is empty).
    [[nodiscard]] Registration onCancel(std::function<void()> callback) const;

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<detail::CancelState> state);
    std::shared_ptr<detail::CancelState> m_state;
};

class FEXLOCORE_EXPORT CancellationSource
{
public:
    CancellationSource();
    // A source that is also cancelled when `parent` is.
    explicit CancellationSource(const CancellationToken &parent);

    CancellationToken token() const;
    void cancel();
    bool isCancelled() const;

private:
    std::shared_ptr<detail::CancelState> m_state;
    std::shared_ptr<CancellationToken::Registration> m_parentLink;
};
