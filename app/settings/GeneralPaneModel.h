#pragma once

#include "app/services/LaunchAtLogin.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class AccessibilityStatus;
class GlobalShortcuts;
class HotkeyGrabber;
class LoginItem;
class Preferences;
#include "app/windows/ShortcutCapsRecorderModel.h"

// The General pane: the native language, the two global shortcuts (each a recorder with
// key caps and its suggestion), starting at login (the autostart entry, re-read every
// 1.5 s while the pane is shown) and the permission to read and type into other
// applications as the desktop layer reports it (re-read every 2 s). Main thread only.
// QML: GeneralPane.qml.
class GeneralPaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings window")

    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(int nativeIndex READ nativeIndex NOTIFY changed)
    Q_PROPERTY(ShortcutCapsRecorderModel *checkRecorder READ checkRecorder CONSTANT)
    Q_PROPERTY(ShortcutCapsRecorderModel *translateRecorder READ translateRecorder CONSTANT)
    Q_PROPERTY(bool loginOn READ loginOn NOTIFY changed)
    Q_PROPERTY(QString loginDetail READ loginDetail NOTIFY changed)
    Q_PROPERTY(bool trusted READ trusted NOTIFY changed)
    Q_PROPERTY(QString permissionValue READ permissionValue NOTIFY changed)
    Q_PROPERTY(QString permissionsFooter READ permissionsFooter NOTIFY changed)

public:
    static constexpr int loginPollMs = 1500;
    static constexpr int accessWatchMs = 2000;

    GeneralPaneModel(Preferences &prefs, GlobalShortcuts &shortcuts, HotkeyGrabber &grabber,
                     AccessibilityStatus &access, LoginItem &loginItem, QObject *parent = nullptr);
    ~GeneralPaneModel() override;

    // Card titles, footers and row labels that never change.
    static QVariantMap texts();
    int nativeIndex() const;
    ShortcutCapsRecorderModel *checkRecorder() const { return m_check; }
    ShortcutCapsRecorderModel *translateRecorder() const { return m_translate; }
    LaunchAtLogin::State login() const { return m_login; }
    // On while the entry is on or waits for approval.
    bool loginOn() const { return m_login != LaunchAtLogin::State::off; }
    QString loginDetail() const;
    bool trusted() const;
    // "Allowed" while trusted; else what the desktop lacks.
    QString permissionValue() const;
    QString permissionsFooter() const;

    Q_INVOKABLE void setNativeIndex(int index);
    Q_INVOKABLE void setLoginOn(bool on);
    // One tick of the login poll: the autostart entry read again.
    Q_INVOKABLE void refreshLogin();
    // The pane's one key router: keys go to a recorder while it records.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

Q_SIGNALS:
    void changed();

private:
    Preferences &m_prefs;
    AccessibilityStatus &m_access;
    LoginItem &m_loginItem;
    ShortcutCapsRecorderModel *m_check;
    ShortcutCapsRecorderModel *m_translate;
    LaunchAtLogin::State m_login;
    QTimer m_poll;
    QTimer m_accessWatch;
};
