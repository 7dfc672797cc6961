// The shortcut roads, the routes that open the panel, and the key commands inside the
// application.
#include "app/shell/AppModel.h"

#include "app/panel/PanelController.h"
#include "app/panel/PanelTiming.h"
#include "app/platform/TrustCheck.h"
#include "app/services/TextBridge.h"
#include "app/session/CorrectionSession.h"
#include "app/session/TranslateSession.h"
#include "app/shell/StatusItemController.h"
#include "core/system/AppKeyCommand.h"
#include "core/system/Clock.h"
#include "core/text/Unicode.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QTimer>
#include <QWindow>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace {

// Reads the selection of `pid` for either road. The panel took the keyboard focus as it
// showed; it lends it to the source for a synthetic copy and takes it back here. Losing
// the focus to that copy is not the user leaving the panel.
QCoro::Task<std::optional<QString>> readSelectionLendingFocus(TextBridge &text, std::weak_ptr<PanelController> panel,
                                                              qint32 pid, CancellationToken token)
{
    std::function<void()> reclaimFocus;
    if (const std::shared_ptr<PanelController> shown = panel.lock(); shown && shown->closesOnResignKey()) {
        shown->setFocusLent(true);
        reclaimFocus = [panel] {
            if (const std::shared_ptr<PanelController> back = panel.lock())
                back->takeFocusBack();
        };
    }
    auto reading = text.readSelection(pid, token, std::move(reclaimFocus));
    std::optional<QString> read = co_await std::move(reading);
    if (!token.isCancelled()) {
        if (const std::shared_ptr<PanelController> shown = panel.lock())
            shown->setFocusLent(false);
    }
    co_return read;
}

// Hands every key press that reaches one of the application's windows to the model first.
class KeyMonitor final : public QObject
{
public:
    explicit KeyMonitor(AppModel &model)
        : m_model(&model)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A press travels from the window to its items; look at it once, at the window.
        if (event->type() != QEvent::KeyPress || !watched->isWindowType() || !m_model)
            return false;
        return m_model->handleKeyCommand(*static_cast<QKeyEvent *>(event));
    }

private:
    QPointer<AppModel> m_model;
};

// The same window of the same application: only there does an earlier result still
// belong to the text the user selected.
bool sameSourceWindow(const std::optional<SourceContext> &before, const std::optional<SourceContext> &now)
{
    if (before.has_value() != now.has_value())
        return false;
    return !before || (before->pid == now->pid && before->window == now->window);
}

} // namespace

bool AppModel::shouldReopen() const
{
    if (!m_panel)
        return false;
    const std::optional<QDateTime> closedAt = m_panel->closedAt();
    if (!closedAt || !m_session->phase().is(CorrectionPhase::Kind::done) || m_session->retrying())
        return false;
    return closedAt->msecsTo(m_services.clock->now()) < std::chrono::milliseconds(reopenWindow).count();
}

bool AppModel::canReadSelection(const std::optional<SourceContext> &source) const
{
    // Decided before the panel shows (while it takes the keyboard focus, the window
    // manager may name no front window for a moment), on the source just captured: the
    // front window's application in this very turn, never our own. Asking the desktop
    // again would cost the opening another few round trips to the X server.
    return source && m_services.trust->isTrusted();
}

void AppModel::checkSelection()
{
    if (isPaused())
        return;
    PanelTiming::beginTiming();
    if (panelVisible()) {
        if (m_panelMode == TextMode::translate)
            route(TextMode::fix);
        else
            m_panel->close();
        return;
    }
    setPanelMode(TextMode::fix);
    const std::optional<SourceContext> source = m_services.text->captureSourceContext();
    const bool readable = canReadSelection(source);
    CorrectionSession &session = *m_session;
    const bool reopen = shouldReopen() && sameSourceWindow(session.source(), source);
    if (reopen) {
        session.setShowActions(false);
        session.setShowFeedback(false);
    } else {
        session.reset(source);
        if (source && !readable)
            session.setPhase(CorrectionPhase::input());
    }
    panel().show();
    QTimer::singleShot(0, this, &AppModel::warmServer);
    if (readable) {
        // The read belongs to this opening: a close ends it with nothing started or stored.
        if (m_selectionRead)
            m_selectionRead->cancel();
        m_selectionRead = std::make_shared<CancellationSource>();
        fixSelection(this, *source, reopen, m_selectionRead->token());
    }
}

QCoro::Task<void> AppModel::fixSelection(QPointer<AppModel> model, SourceContext source, bool reopen,
                                         CancellationToken token)
{
    auto reading = readSelectionLendingFocus(*model->m_services.text, model->m_panel, source.pid, token);
    const std::optional<QString> read = co_await std::move(reading);
    if (!model || token.isCancelled())
        co_return;
    CorrectionSession &session = *model->m_session;
    // The user typed while the selection was read: the typing wins.
    if (session.phase().is(CorrectionPhase::Kind::reading) && !session.input().isEmpty()) {
        session.setPhase(CorrectionPhase::input());
        co_return;
    }
    if (read && !read->trimmed().isEmpty()) {
        if (reopen) {
            if (*read == session.input())
                co_return;
            session.reset(source);
        }
        if (std::optional<SourceContext> current = session.source()) {
            current->hadSelection = true;
            session.setSource(current);
        }
        session.setInput(*read);
        session.startFix(std::nullopt, false);
        co_return;
    }
    if (!reopen && !session.phase().is(CorrectionPhase::Kind::input))
        session.setPhase(CorrectionPhase::input());
}

void AppModel::translateSelection()
{
    if (isPaused())
        return;
    if (panelVisible()) {
        if (m_panelMode == TextMode::fix)
            route(TextMode::translate);
        else
            m_panel->close();
        return;
    }
    const std::optional<SourceContext> source = m_services.text->captureSourceContext();
    const bool readable = canReadSelection(source);
    setPanelMode(TextMode::translate);
    m_translate->reset(QString());
    m_session->reset(source);
    m_session->setPhase(CorrectionPhase::input());
    panel().show();
    QTimer::singleShot(0, this, &AppModel::warmServer);
    if (readable) {
        // The read belongs to this opening: a close ends it with nothing sent.
        if (m_selectionRead)
            m_selectionRead->cancel();
        m_selectionRead = std::make_shared<CancellationSource>();
        translateSelectionRead(this, *source, m_selectionRead->token());
    }
}

QCoro::Task<void> AppModel::translateSelectionRead(QPointer<AppModel> model, SourceContext source,
                                                   CancellationToken token)
{
    auto reading = readSelectionLendingFocus(*model->m_services.text, model->m_panel, source.pid, token);
    const std::optional<QString> read = co_await std::move(reading);
    if (!model || token.isCancelled())
        co_return;
    TranslateSession &translate = *model->m_translate;
    // The user typed in the field while the selection was read: the typing wins.
    if (!translate.input().isEmpty())
        co_return;
    if (read && !Unicode::isBlank(*read)) {
        translate.setInput(*read);
        translate.translate();
    }
}

void AppModel::checkText()
{
    setPanelMode(TextMode::fix);
    if (m_router->live())
        warmServer();
    m_session->reset(std::nullopt);
    panel().show();
}

void AppModel::tryAgainFromMemory(const RecentCheck &check)
{
    setPanelMode(TextMode::fix);
    panel().show();
    m_session->showPreview(check);
}

void AppModel::openSayIt()
{
    m_session->reset(std::nullopt);
    m_session->setSayItHint(true);
    panel().show();
}

void AppModel::openPanel()
{
    if (isPaused())
        return;
    PanelTiming::beginTiming();
    if (panelVisible()) {
        if (m_panelMode == TextMode::translate)
            route(TextMode::fix);
        else
            m_panel->close();
        return;
    }
    setPanelMode(TextMode::fix);
    if (shouldReopen()) {
        m_session->setShowActions(false);
        m_session->setShowFeedback(false);
        if (m_session->source())
            m_session->setSource(std::nullopt);
    } else {
        m_session->reset(std::nullopt);
    }
    panel().show();
    QTimer::singleShot(0, this, &AppModel::warmServer);
}

void AppModel::route(TextMode mode)
{
    if (mode == m_panelMode)
        return;
    // The typed text goes along; the comparisons are exact (no trimming).
    if (mode == TextMode::translate) {
        const QString typed = m_session->input();
        if (!typed.isEmpty() && typed != m_translate->input()) {
            m_translate->setInput(typed);
            m_translate->translate();
        }
    } else {
        const QString typed = m_translate->input();
        if (!typed.isEmpty() && typed != m_session->input()) {
            m_session->reset(m_session->source());
            m_session->setInput(typed);
            m_session->setPhase(CorrectionPhase::input());
        }
    }
    setPanelMode(mode);
}

void AppModel::warmServer()
{
    std::shared_ptr<FexloAPI> live = m_router->live();
    if (!live)
        return;
    // One request to the health endpoint ahead of the run's own; its answer is not used.
    [](std::shared_ptr<FexloAPI> client) -> QCoro::Task<void> {
        try {
            co_await client->health();
        } catch (...) {
        }
    }(std::move(live));
}

void AppModel::installKeyMonitor()
{
    if (m_keyMonitor)
        return;
    m_keyMonitor = std::make_unique<KeyMonitor>(*this);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(m_keyMonitor.get());
}

bool AppModel::handleKeyCommand(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // The key's own character, whatever the modifiers make of the event's text.
    const QString characters = QKeySequence(event.key()).toString(QKeySequence::PortableText);
    const std::optional<AppKeyCommand> command = AppKeyCommands::match(
        characters.isEmpty() ? std::nullopt : std::optional<QString>(characters),
        modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::ShiftModifier),
        modifiers.testFlag(Qt::AltModifier), modifiers.testFlag(Qt::MetaModifier));
    if (!command)
        return false;
    switch (*command) {
    case AppKeyCommand::settings:
        if (panelVisible())
            m_panel->close();
        statusBar().closePopover();
        windows().open(WindowKind::settings);
        break;
    case AppKeyCommand::closeWindow: {
        QWindow *key = QGuiApplication::focusWindow();
        const QWindow *panelWindow = m_panel && m_panel->surface() ? m_panel->surface()->quickWindow() : nullptr;
        if (key && key == panelWindow)
            m_panel->close();
        else if (key)
            key->close();
        else
            statusBar().closePopover();
        break;
    }
    case AppKeyCommand::quit:
        quit();
        break;
    }
    return true;
}
