#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class APIRouter;
class ModelContext;
class Preferences;
#include "app/settings/SyncControl.h"

// The Advanced pane: the server's state with a test, the use of AI services, working
// offline, the server address and user id (under "Developer"), what is stored here and
// waits to be synced, "Sync Now", erasing the local data, and the last sync's failure.
// Every change is stored at once. A server test runs the router's refresh; the status
// follows the router's connection. Main thread only. QML: AdvancedPane.qml.
class AdvancedPaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings window")

    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    // "live", "checking" or "offline".
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // Under the status: the keyring can't keep the sign-in (empty when it can).
    Q_PROPERTY(QString keyringNote READ keyringNote NOTIFY changed)
    Q_PROPERTY(bool testing READ testing NOTIFY changed)
    Q_PROPERTY(QString testText READ testText NOTIFY changed)
    Q_PROPERTY(QString aiDetail READ aiDetail CONSTANT)
    Q_PROPERTY(bool aiOn READ aiOn NOTIFY changed)
    Q_PROPERTY(bool workOffline READ workOffline NOTIFY changed)
    Q_PROPERTY(QString baseURL READ baseURL NOTIFY changed)
    Q_PROPERTY(QString baseURLPlaceholder READ baseURLPlaceholder CONSTANT)
    Q_PROPERTY(QString userID READ userID NOTIFY changed)
    Q_PROPERTY(QString savedText READ savedText NOTIFY changed)
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY changed)
    Q_PROPERTY(bool syncAvailable READ syncAvailable CONSTANT)
    Q_PROPERTY(QString syncText READ syncText NOTIFY changed)
    Q_PROPERTY(bool syncEnabled READ syncEnabled NOTIFY changed)
    Q_PROPERTY(QString eraseMessage READ eraseMessage NOTIFY changed)
    Q_PROPERTY(QString syncWarning READ syncWarning NOTIFY changed)

public:
    AdvancedPaneModel(Preferences &prefs, APIRouter &router, ModelContext &context, SyncControl *sync,
                      QObject *parent = nullptr);
    ~AdvancedPaneModel() override;

    static QVariantMap texts();
    QString statusKind() const;
    QString statusText() const;
    QString keyringNote() const;
    bool testing() const { return m_testing; }
    QString testText() const;
    static QString aiDetail();
    bool aiOn() const;
    bool workOffline() const;
    QString baseURL() const;
    static QString baseURLPlaceholder();
    QString userID() const;
    QString savedText() const;
    QString waitingText() const;
    bool syncAvailable() const { return m_sync != nullptr; }
    QString syncText() const;
    bool syncEnabled() const;
    QString eraseMessage() const { return m_eraseMessage; }
    QString syncWarning() const;

    // Tests the server: the router refreshes, the status row shows the outcome.
    Q_INVOKABLE void test();
    // Stores the consent (1 on, 0 off), marks it asked, tests the server.
    Q_INVOKABLE void setAiOn(bool on);
    // Stored; the change tests the server.
    Q_INVOKABLE void setWorkOffline(bool on);
    Q_INVOKABLE void setBaseURL(const QString &value);
    Q_INVOKABLE void setUserID(const QString &value);
    Q_INVOKABLE void sync();
    // Erases every mistake, chunk and check here; the server keeps its data.
    Q_INVOKABLE void erase();

Q_SIGNALS:
    void changed();
    // A server test of this pane ended (tests wait for it).
    void testFinished();

private:
    static QCoro::Task<void> runTest(QPointer<AdvancedPaneModel> self, QPointer<APIRouter> router);

    Preferences &m_prefs;
    APIRouter &m_router;
    ModelContext &m_context;
    QPointer<SyncControl> m_sync;
    bool m_testing = false;
    QString m_eraseMessage;
};
