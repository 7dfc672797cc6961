#pragma once

#include <QObject>
#include <QString>

#include <optional>

// What the settings window sees of the mistake sync that the application model runs:
// whether one is running, how the last one ended, and a way to start one.
class SyncControl : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~SyncControl() override;

    virtual bool syncing() const = 0;
    // The user-facing text of the error that ended the last sync; nothing after a good one.
    virtual std::optional<QString> lastSyncError() const = 0;
    // Starts a sync; does nothing while one runs.
    virtual void sync() = 0;

Q_SIGNALS:
    void changed();
};
