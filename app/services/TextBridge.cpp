#include "app/services/TextBridge.h"

#include "core/text/Unicode.h"

#include "app/platform/Clipboard.h"
#include "app/platform/KeySender.h"
#include "app/platform/Platform.h"
#include "app/platform/SelectionReader.h"
#include "app/platform/TrustCheck.h"
#include "app/services/ConsoleLine.h"
#include "app/services/TerminalApps.h"
#include "core/system/ClipboardRestore.h"
#include "core/system/Clock.h"
#include "core/system/ReplaceGate.h"

TextBridge::TextBridge(DesktopApps &desktop, SelectionReader &selection, Clipboard &clipboard, KeySender &keys,
                       TrustCheck &trust, Clock &clock)
    : m_desktop(desktop)
    , m_selection(selection)
    , m_clipboard(clipboard)
    , m_keys(keys)
    , m_trust(trust)
    , m_clock(clock)
{
}

TextBridge &TextBridge::shared()
{
    static auto *bridge = new TextBridge(Platform::desktopApps(), Platform::selectionReader(), Platform::clipboard(),
                                         Platform::keySender(), Platform::trustCheck(), Clock::system());
    return *bridge;
}

ReplaceGate &TextBridge::replaceGate()
{
    static auto *gate = new ReplaceGate;
    return *gate;
}

std::optional<SourceContext> TextBridge::captureSourceContext()
{
    const auto front = m_desktop.frontmost();
    if (!front)
        return std::nullopt;
    if (front->id == m_desktop.ownID() || front->pid == m_desktop.ownPid())
        return std::nullopt;
    return SourceContext{front->name.isEmpty() ? QStringLiteral("App") : front->name, front->id, front->pid, false,
                         front->window};
}

bool TextBridge::isFrontmost(qint32 pid)
{
    if (pid == m_desktop.ownPid())
        return false;
    const auto front = m_desktop.frontmost();
    return front && front->pid == pid;
}

QCoro::Task<void> TextBridge::pause(std::chrono::milliseconds duration, CancellationToken token)
{
    try {
        co_await m_clock.sleep(duration, token);
    } catch (const OperationCancelled &) {
        // Counts as a completed wait: the operation goes on with its next step.
    }
}

std::optional<QString> TextBridge::readAXSelection(qint32 pid)
{
    // The desktop remembers the window it found the process in front with, when the
    // shortcut was pressed; by now our panel may be in front.
    return m_selection.selectedText(m_desktop.running(pid).value_or(DesktopApp{{}, {}, pid, 0}));
}

QCoro::Task<std::optional<QString>> TextBridge::readSelection(qint32 pid, CancellationToken token,
                                                              std::function<void()> reclaimFocus)
{
    if (!m_trust.isTrusted())
        co_return std::nullopt;
    if (reclaimFocus) {
        // Our window is taking the focus: until it has it, the window manager may name no
        // front window at all, or ours. The caller found the process frontmost before.
        for (int check = 0; check < focusPolls && !m_desktop.ownWindowHasFocus(); ++check)
            co_await pause(pollInterval, token);
    } else {
        // As our panel shows, the window manager may leave no window active for a moment
        // before it hands the panel the focus: that moment is not the user leaving the source.
        for (int check = 0; check < focusPolls && !m_desktop.frontmost(); ++check)
            co_await pause(pollInterval, token);
        if (!isFrontmost(pid))
            co_return std::nullopt;
    }
    if (auto text = readAXSelection(pid); text && !text->trimmed().isEmpty())
        co_return text;
    // A synthetic Ctrl+C would interrupt the program running in a terminal.
    if (const std::optional<DesktopApp> app = m_desktop.running(pid); app && TerminalApps::isTerminal(app->id))
        co_return std::nullopt;
    co_return co_await copySelectionFallback(pid, std::move(reclaimFocus), token);
}

QCoro::Task<std::optional<QString>> TextBridge::copySelectionFallback(qint32 pid, std::function<void()> reclaimFocus,
                                                                      CancellationToken token)
{
    if (!reclaimFocus)
        co_return co_await copySelection(token);
    // A copy sent while our window has the keyboard focus reaches our window (which has
    // taken it by now): lend it back to the source first.
    std::optional<QString> text;
    if (const std::optional<DesktopApp> source = m_desktop.running(pid)) {
        if (co_await reactivateTarget(*source, token))
            text = co_await copySelection(token);
    } else {
        text = co_await copySelection(token);
    }
    reclaimFocus();
    co_return text;
}

QCoro::Task<std::optional<QString>> TextBridge::copySelection(CancellationToken token)
{
    const ClipboardSnapshot before = m_clipboard.snapshot();
    const qint64 count = m_clipboard.changeCount();
    co_await m_keys.send(EditKey::Copy, token);
    bool changed = false;
    for (int poll = 0; poll < copyPolls && !changed; ++poll) {
        co_await pause(pollInterval, token);
        changed = m_clipboard.changeCount() != count;
    }
    if (!changed)
        co_return std::nullopt;
    std::optional<QString> text = m_clipboard.text();
    m_clipboard.restore(before);
    co_return text;
}

bool TextBridge::targetHasFocus(const DesktopApp &target)
{
    return m_desktop.hasFocus(target);
}

QCoro::Task<bool> TextBridge::reactivateTarget(DesktopApp target, CancellationToken token)
{
    // Our own floating panel leaves the source frontmost while it holds the focus.
    const auto front = m_desktop.frontmost();
    if (!front || front->pid != target.pid || !targetHasFocus(target))
        m_desktop.activate(target);
    for (int check = 0; check < focusPolls; ++check) {
        if (targetHasFocus(target))
            break;
        co_await pause(pollInterval, token);
    }
    if (!targetHasFocus(target))
        co_return false;
    co_await pause(settleAfterFocus, token);
    co_return true;
}

QCoro::Task<ReplaceOutcome> TextBridge::replaceSelection(QString fix, std::optional<SourceContext> source,
                                                         CancellationToken token)
{
    const ClipboardSnapshot before = m_clipboard.snapshot();
    // Control characters from the service never reach the other application, whichever
    // selection carries the fix there.
    QString pasted = Unicode::withoutControls(fix);
    m_clipboard.setText(pasted);
    qint64 written = m_clipboard.changeCount();
    if (!m_trust.isTrusted() || !source)
        co_return ReplaceOutcome::copiedOnly;
    const auto target = m_desktop.running(source->pid);
    if (!target)
        co_return ReplaceOutcome::copiedOnly;
    if (!co_await reactivateTarget(*target, token)) {
        const QString name = target->name.isEmpty() ? QStringLiteral("the app") : target->name;
        ConsoleLine::write(QStringLiteral("Quendix: replace gave up — ") + name
                           + QStringLiteral(" never took focus back; the fix is on the clipboard"));
        co_return ReplaceOutcome::copiedOnly;
    }
    const PasteWay way = TerminalApps::pasteWay(target->id);
    if (way != PasteWay::standard) {
        // A terminal takes a pasted line break as Return: a selected line's break would
        // run the fixed command before the user has read it.
        const QString line = pasted.chopped(Unicode::whitespaceAndNewlineMargins(pasted).trailing.size());
        if (line != pasted) {
            pasted = line;
            m_clipboard.setText(pasted);
            written = m_clipboard.changeCount();
        }
    }
    switch (way) {
    case PasteWay::standard:
        co_await m_keys.send(EditKey::Paste, token);
        co_await pause(pasteWait, token);
        break;
    case PasteWay::terminalPaste:
        co_await m_keys.send(EditKey::TerminalPaste, token);
        co_await pause(pasteWait, token);
        break;
    case PasteWay::primarySelection: {
        // These terminals paste the PRIMARY selection: offer the fix there for the paste.
        const ClipboardSnapshot primaryBefore = m_clipboard.primarySnapshot();
        m_clipboard.setPrimaryText(pasted);
        co_await m_keys.send(EditKey::InsertPrimary, token);
        co_await pause(pasteWait, token);
        m_clipboard.restorePrimary(primaryBefore);
        break;
    }
    }
    if (ClipboardRestore::shouldRestore(written, m_clipboard.changeCount()))
        m_clipboard.restore(before);
    co_return ReplaceOutcome::pasted;
}
