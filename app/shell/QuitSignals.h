#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (the terminal the program was started from closed) end the
// program through its event loop, so that everything that ends with the model (the store,
// the settings, the shortcut grabs) ends as on a normal quit. The handler only writes one
// byte to a pipe; the event loop reads it and calls `quit`. A SIGHUP that was ignored when
// the program started (under nohup) stays ignored. One instance at a time; its end
// puts the earlier handlers back.
class QuitSignals final : public QObject
{
    Q_OBJECT

public:
    // `interrupt`, when given, runs inside the signal handler and must be
    // async-signal-safe: it ends blocking waits (a keyring read at start-up) that would
    // keep the event loop from taking the quit.
    explicit QuitSignals(std::function<void()> quit, void (*interrupt)() = nullptr, QObject *parent = nullptr);
    ~QuitSignals() override;

private:
    void received();

    std::function<void()> m_quit;
    QSocketNotifier *m_notifier = nullptr;
};
