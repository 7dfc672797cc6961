/*
 * Carries a quit signal into the event loop: the handler writes to a pipe, the notifier wakes on
 * its read end, and received() calls the quit function. The state the handler needs is at file
 * level, since a signal handler gets no object pointer. A null notifier means the pipe failed and
 * no handler was installed.
 */
#include "app/shell/QuitSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};
void (*interruptWaits)() = nullptr;
constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction earlier[std::size(handled)] = {};

extern "C" void onQuitSignal(int)
{
    // The interrupted code may be about to read errno, which write() can change.
    const int saved = errno;
    if (interruptWaits)
        interruptWaits();
    const char byte = 1;
    // Async-signal-safe; a full pipe already holds a pending quit.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> quit, void (*interrupt)(), QObject *parent)
    : QObject(parent)
    , m_quit(std::move(quit))
{
    // Non-blocking ends keep the handler from waiting on a full pipe and let the read loop in
    // received() stop once it is empty.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    interruptWaits = interrupt;
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::received);
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t n = 0; n < std::size(handled); ++n) {
        ::sigaction(handled[n], nullptr, &earlier[n]);
        // Started under nohup: whoever started the program asked it to outlive its terminal.
        if (handled[n] == SIGHUP && earlier[n].sa_handler == SIG_IGN)
            continue;
        ::sigaction(handled[n], &action, nullptr);
    }
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    // The handlers go back before the pipe closes, so no late signal writes to a closed
    // descriptor.
    for (std::size_t n = 0; n < std::size(handled); ++n)
        ::sigaction(handled[n], &earlier[n], nullptr);
    interruptWaits = nullptr;
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void QuitSignals::received()
{
    char bytes[16];
    // Empties the pipe, so signals that piled up lead to one quit call.
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
    if (m_quit)
        m_quit();
}
