#pragma once

#include "core/learning/RecentCheck.h"

#include "app/services/SourceContext.h"
#include "app/session/SyncBackoff.h"
#include "app/shell/AppServices.h"
#include "app/shell/TextMode.h"
#include "app/windows/ProfilePage.h"
#include "app/windows/WindowManager.h"
#include "core/client/FeedbackOutbox.h"
#include "core/system/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

class AlignedSpeechPlayer;
class CorrectionSession;
class DrillReminder;
class ModelContainer;
class PanelController;
class Preferences;
class QKeyEvent;
class StatusItemController;
class TranslateSession;

// The one central state object of the application: it owns the settings, the router,
// the store, the correction session and, made on first use, the panel controller, the
// window manager and the status item controller. It carries out the shortcut roads,
// the status menu's commands and the pause. Main thread only.
class AppModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)

public:
    // A result may be shown again when the panel closed less than this long ago.
    static constexpr std::chrono::seconds reopenWindow{60};
    // The pause the status menu starts.
    static constexpr double menuPauseSeconds = 3600;
    // The sync loop's first pass comes this long after start, each later one this long
    // after the previous pass ended.
    static constexpr std::chrono::seconds firstSyncDelay{3};
    static constexpr std::chrono::seconds syncInterval{297};
    // The settings key of the feedback outbox, in the standard domain.
    static inline const QString feedbackOutboxKey = QStringLiteral("feedbackOutbox");

    AppModel(std::unique_ptr<Preferences> prefs, std::unique_ptr<ModelContainer> container, AppServices services,
             QObject *parent = nullptr);
    ~AppModel() override;

    Preferences &prefs() const { return *m_prefs; }
    APIRouter &router() const { return *m_router; }
    ModelContainer &container() const { return *m_container; }
    CorrectionSession &session() const { return *m_session; }
    // The one translation shown by the panel in translate mode.
    TranslateSession &translate() const { return *m_translate; }
    FeedbackOutbox &feedbackOutbox() const { return *m_feedbackOutbox; }
    // The shared read-aloud player.
    AlignedSpeechPlayer &listen() const { return *m_listen; }
    const AppServices &services() const { return m_services; }
    TextMode panelMode() const { return m_panelMode; }
    // A sync pass is running.
    bool syncing() const { return m_syncing; }
    // The message of the last failed sync pass; cleared by a pass that went through.
    std::optional<QString> lastSyncError() const { return m_lastSyncError; }
    // The page the profile window is to show first, once.
    std::optional<ProfilePage> profileStartPage() const { return m_profileStartPage; }
    void setProfileStartPage(const std::optional<ProfilePage> &page);

    // Made on first use and kept.
    PanelController &panel();
    WindowManager &windows();
    StatusItemController &statusBar();
    DrillReminder &drillReminder();
    bool hasPanel() const { return m_panel != nullptr; }

    // ---- start ----
    void start();

    // ---- shortcut roads and panel routes ----
    void checkSelection();
    void translateSelection();
    void checkText();
    void openSayIt();
    void openPanel();
    void showPanel() { openPanel(); }
    void route(TextMode mode);
    void warmServer();
    void installKeyMonitor();
    // Ctrl+comma, Ctrl+W and Ctrl+Q inside the application; true when the key was used.
    bool handleKeyCommand(const QKeyEvent &event);

    // ---- pause ----
    bool isPaused() const;
    // Makes the shortcut, the status button and the pending resume follow the stored pause.
    void applyPause();
    // The status menu's entries.
    void pauseForMenu();
    void resume();

    // ---- sync, feedback and drill answers ----
    // One pass: queued feedback, then the mistakes both ways. Only with AI consent and a
    // live client, and never two at once: a call during a pass returns at once.
    QCoro::Task<void> sync();
    // Sends a verdict on a run now, or queues it for a later pass.
    QCoro::Task<FeedbackOutcome> sendFeedback(QString runID, FeedbackVerdict verdict,
                                              std::optional<QString> note = std::nullopt);
    // Tells the service the typed answer to a drilled mistake; failures are dropped.
    void sendDrillAnswer(std::optional<qint64> remoteID, QString answer);

    // Opens the panel in fix mode on a stored check, to be written again from memory
    // (the panel may have been left in translate mode).
    void tryAgainFromMemory(const RecentCheck &check);

    // The application ends.
    void quit();
    // Shows the popover under the tray item.
    void openPopover();

Q_SIGNALS:
    void panelModeChanged();
    void syncingChanged();
    void lastSyncErrorChanged();
    void profileStartPageChanged();
    // A system wake was handled: the router answered "live" or not.
    void wakeHandled(bool live);

private:
    void setPanelMode(TextMode mode);
    bool panelVisible() const;
    void onWake();
    bool shouldReopen() const;
    // The source is frontmost and the desktop lets the program read its selection.
    bool canReadSelection(const std::optional<SourceContext> &source) const;
    static QCoro::Task<void> fixSelection(QPointer<AppModel> model, SourceContext source, bool reopen,
                                          CancellationToken token);
    // The translate road's selection read: the selected text goes into the translate
    // field and is sent, unless the user typed there first.
    static QCoro::Task<void> translateSelectionRead(QPointer<AppModel> model, SourceContext source,
                                                    CancellationToken token);
    static QCoro::Task<void> resumeAfter(QPointer<AppModel> model, std::chrono::milliseconds wait, Clock *clock,
                                         CancellationToken token);
    static QCoro::Task<void> wakePath(QPointer<AppModel> model);
    static QCoro::Task<void> syncLoop(QPointer<AppModel> model, Clock *clock, CancellationToken token);
    static QCoro::Task<void> syncPass(QPointer<AppModel> model, std::shared_ptr<FexloAPI> client,
                                      CancellationToken token);
    static QCoro::Task<void> answerDrill(std::shared_ptr<FexloAPI> client, qint64 drillID, QString answer,
                                         CancellationToken token);
    void setSyncing(bool value);
    void setLastSyncError(const std::optional<QString> &value);
    static QCoro::Task<FeedbackOutcome> submitFeedback(std::shared_ptr<FeedbackOutbox> outbox, FeedbackRequest request,
                                                       std::shared_ptr<FexloAPI> client, CancellationToken token);
    std::shared_ptr<FexloAPI> feedbackClient() const;

    AppServices m_services;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<ModelContainer> m_container;
    std::shared_ptr<FeedbackOutbox> m_feedbackOutbox;
    // Mistakes whose push keeps failing while the service answers wait here.
    SyncBackoff m_syncBackoff;
    std::unique_ptr<AlignedSpeechPlayer> m_listen;
    std::unique_ptr<APIRouter> m_router;
    std::unique_ptr<CorrectionSession> m_session;
    std::unique_ptr<TranslateSession> m_translate;
    TextMode m_panelMode = TextMode::fix;
    std::shared_ptr<PanelController> m_panel;
    std::unique_ptr<WindowManager> m_windows;
    std::unique_ptr<StatusItemController> m_statusBar;
    std::unique_ptr<DrillReminder> m_drillReminder;
    std::unique_ptr<CancellationSource> m_resumeTask;
    // The selection read of the panel on screen: closing the panel ends it.
    std::shared_ptr<CancellationSource> m_selectionRead;
    std::unique_ptr<QObject> m_keyMonitor;
    bool m_wakeObserved = false;
    bool m_syncLoopStarted = false;
    bool m_syncing = false;
    std::optional<QString> m_lastSyncError;
    std::optional<ProfilePage> m_profileStartPage;
    // Ends the model's own background work when it goes.
    CancellationSource m_lifetime;
};
