#pragma once

#include <QObject>

class TrustCheck;

// The one shared answer to whether this program may read and type into other
// applications. Re-read when the program becomes active and whenever the panel shows;
// nothing polls it. Main thread only.
class AccessibilityStatus final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool trusted READ trusted NOTIFY trustedChanged)

public:
    explicit AccessibilityStatus(TrustCheck &check, QObject *parent = nullptr);
    static AccessibilityStatus &shared();

    bool trusted() const { return m_trusted; }

    // Asks again; observers hear of it only when the answer changed.
    Q_INVOKABLE void refresh();
    // The desktop has no permission prompt for this and no settings page to open: the
    // permission is the X connection with its XTest extension. Both do nothing here.
    Q_INVOKABLE void promptForAccessibility();
    Q_INVOKABLE void openAccessibilitySettings();

Q_SIGNALS:
    void trustedChanged();

private:
    TrustCheck &m_check;
    bool m_trusted = false;
    QMetaObject::Connection m_activation;
};
