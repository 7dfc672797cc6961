#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// SIGTERM and SIGINT end the program through its event loop, so that everything that
// ends with the model (the store, the shortcut grabs) ends as on a normal quit. The
// handler only writes one byte to a pipe; the event loop reads it and calls `quit`.
// One instance at a time; its end puts the default handlers back.
class QuitSignals final : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(std::function<void()> quit, QObject *parent = nullptr);
    ~QuitSignals() override;

private:
    void received();

    std::function<void()> m_quit;
    QSocketNotifier *m_notifier = nullptr;
};
