#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

class QSettings;

// Keeps one settings file written. A change is written on the next turn of the event loop;
// a write that fails (a full disk) keeps its changes, which are tried again every 30 s and
// once more at the end, so that they reach the file as soon as writing works again.
// Qt's own deferred write says nothing when it fails and is not tried again.
class SettingsWriter final : public QObject
{
    Q_OBJECT

public:
    explicit SettingsWriter(std::shared_ptr<QSettings> settings, QObject *parent = nullptr);
    // Writes what is still waiting, as a last try.
    ~SettingsWriter() override;

    // A change was made to the settings: it is written on the next turn of the event loop.
    void changed();
    // Writes every waiting change now; false when the file could not be written.
    bool write();
    // The last write failed and its changes wait for the next.
    bool isFailing() const { return m_failing; }

    void setRetryInterval(std::chrono::milliseconds interval) { m_retry.setInterval(interval); }

Q_SIGNALS:
    // A write failed after the ones before it had worked.
    void failed();

private:
    std::shared_ptr<QSettings> m_settings;
    QTimer m_soon;
    QTimer m_retry;
    bool m_failing = false;
};
