#pragma once

#include "app/panel/PanelKeyRouter.h"
#include "app/panel/PanelRunState.h"
#include "app/panel/PanelViewModel.h"
#include "app/services/SourceContext.h"
#include "core/system/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class AlignedSpeechPlayer;
class BottomBarModel;
class Clipboard;
class Clock;
class CorrectionSession;
class PanelInputModel;
class Preferences;
class ResultViewModel;

// Joins one CorrectionSession to the panel's view models: every change of the session
// becomes a new PanelRunState for the views, and what the views and the keys ask for
// (fix, copy, replace, close, finish when ready, switch the explanation language ...)
// is carried out on the session and the desktop. Main thread only.
class PanelSessionAdapter : public QObject
{
    Q_OBJECT

public:
    struct Views
    {
        PanelViewModel *panel = nullptr;
        ResultViewModel *result = nullptr;
        PanelInputModel *input = nullptr;
        BottomBarModel *bar = nullptr;
    };
    // Pastes the fix over the target's selection; runs inside the application's replace gate.
    using Replace = std::function<QCoro::Task<ReplaceOutcome>(QString fix, std::optional<SourceContext> target)>;
    struct Services
    {
        Clipboard *clipboard = nullptr;
        Clock *clock = nullptr;
        Replace replace;
        // Closes the panel (which also cancels the run).
        std::function<void()> closePanel;
        // Reads the fix aloud (the application's one player); none: Listen does nothing.
        AlignedSpeechPlayer *listen = nullptr;
    };

    // How long "Copied" shows after a copy.
    static constexpr std::chrono::milliseconds copiedFor{1200};

    PanelSessionAdapter(CorrectionSession &session, Preferences &prefs, Views views, Services services,
                        QObject *parent = nullptr);
    ~PanelSessionAdapter() override;

    // What the panel shows of a session.
    static PanelRunState snapshot(const CorrectionSession &session);
    // The result has an explained mistake and the input has more than 22 words.
    static bool isLongInput(const QString &input, const std::optional<CorrectionResult> &result);
    // The actions of the actions list that this build carries out.
    static QStringList runnableActions();

    const PanelRunState &state() const { return m_state; }

    // A key press in the panel window: routes it and carries it out. False when the key
    // is not the panel's, so that the focused control gets it.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void perform(PanelKeyCommand command);

    // Puts the fix on the clipboard and shows "Copied" for a moment. Without a result
    // nothing is copied and nothing claims it was; returns whether it copied.
    bool copyResult();
    // Closes the panel and pastes the fix over the source's selection through the
    // replace gate. Nothing without a result.
    void replaceInPlace();
    // Starts reading the fix aloud, or stops when the player already reads it.
    void toggleListen();

private Q_SLOTS:
    void refresh();

private:
    void explainInChanged();
    void runAction(const QString &id);
    void finishDeferred(DeferredFinish finish);
    static QCoro::Task<void> clearCopied(QPointer<BottomBarModel> bar, Clock *clock, CancellationToken token);
    static QCoro::Task<void> runReplace(Replace replace, QString fix, std::optional<SourceContext> target);

    CorrectionSession &m_session;
    Preferences &m_prefs;
    Views m_views;
    Services m_services;
    PanelRunState m_state;
    // Ends the "Copied" waits when the adapter goes.
    CancellationSource m_lifetime;
};
