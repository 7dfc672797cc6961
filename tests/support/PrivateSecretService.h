#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;
class QTemporaryDir;

// A Secret Service of the test process's own (private-secret-service.sh): a private
// session bus that activates nothing, and an unlocked gnome-keyring on it that a test
// turns on and off. The first use points this process's session bus, HOME and XDG
// folders at it and at a scratch folder, so no keychain call can reach the user's
// desktop. It must come before the process's first keychain call, and it lasts until the
// process ends (the bus must outlive the process's D-Bus connection).
class PrivateSecretService
{
public:
    // The process-wide instance, started on first use; null when it could not start.
    static PrivateSecretService *instance();

    // Starts or stops the keyring daemon on the private bus; false when it failed.
    bool setKeyring(bool on);
    // Lets the private bus start gnome-keyring on the first call instead, as a desktop
    // does: it has no unlocked collection, so writes fail. For a test process of its own.
    bool activateOnDemand();
    // Puts a Secret Service on the private bus that owns its name and never answers a
    // call (a keyring waiting on an unlock prompt nobody answers); false when it failed.
    bool swallowEveryCall();

    // The scratch HOME of this process (XDG folders lie below it).
    QString home() const;

    // Runs secret-tool on the private bus; its standard output, or nothing on failure.
    QByteArray secretTool(const QStringList &arguments, const QByteArray &input = {}, int *exitCode = nullptr) const;

private:
    PrivateSecretService() = default;
    bool start();
    QByteArray command(const QByteArray &line);

    QProcess *m_launcher = nullptr;
    QTemporaryDir *m_home = nullptr;
};
