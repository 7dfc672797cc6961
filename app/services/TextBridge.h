#pragma once

#include "app/platform/DesktopApps.h"
#include "app/services/SourceContext.h"
#include "core/system/Cancellation.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class Clipboard;
class Clock;
class KeySender;
class ReplaceGate;
class SelectionReader;
class TrustCheck;

// The bridge to the application whose text the user wants checked: who is frontmost,
// what is selected there, and putting a fix back in place of the selection. Main
// thread only. Waits that end early by cancellation count as done: a read or a
// replace always runs to its end, the clipboard restore included.
class TextBridge
{
public:
    TextBridge(DesktopApps &desktop, SelectionReader &selection, Clipboard &clipboard, KeySender &keys,
               TrustCheck &trust, Clock &clock);
    // The bridge over this desktop's implementations.
    static TextBridge &shared();
    // The one gate every replace runs through, so that two never interleave.
    static ReplaceGate &replaceGate();

    static constexpr std::chrono::milliseconds pollInterval{20};
    static constexpr int copyPolls = 12;
    static constexpr int focusPolls = 50;
    static constexpr std::chrono::milliseconds settleAfterFocus{60};
    static constexpr std::chrono::milliseconds pasteWait{600};

    // The frontmost application, unless it is this one.
    std::optional<SourceContext> captureSourceContext();
    // The process is not ours and is the frontmost application.
    bool isFrontmost(qint32 pid);
    // The selected text of that process, read directly or with a synthetic copy (the
    // clipboard is put back afterwards). Nothing without trust or when it isn't frontmost
    // (a moment with no window active at all is waited out, up to focusPolls polls).
    // `reclaimFocus`, when given, says a window of ours takes the keyboard focus meanwhile:
    // the caller found the process frontmost before showing that window (while it takes
    // the focus the front window is in flux), the read waits until it has the focus, the
    // focus is lent back to the process for the copy, and `reclaimFocus` runs once the read
    // is over so that our window can take it again.
    QCoro::Task<std::optional<QString>> readSelection(qint32 pid, CancellationToken token = {},
                                                      std::function<void()> reclaimFocus = {});
    // Pastes the fix over the selection of the source and puts the clipboard back.
    // Callers run it inside replaceGate().run(...).
    QCoro::Task<ReplaceOutcome> replaceSelection(QString fix, std::optional<SourceContext> source,
                                                 CancellationToken token = {});

private:
    std::optional<QString> readAXSelection(qint32 pid);
    QCoro::Task<std::optional<QString>> copySelectionFallback(qint32 pid, std::function<void()> reclaimFocus,
                                                              CancellationToken token);
    QCoro::Task<std::optional<QString>> copySelection(CancellationToken token);
    QCoro::Task<bool> reactivateTarget(DesktopApp target, CancellationToken token);
    bool targetHasFocus(const DesktopApp &target);
    QCoro::Task<void> pause(std::chrono::milliseconds duration, CancellationToken token);

    DesktopApps &m_desktop;
    SelectionReader &m_selection;
    Clipboard &m_clipboard;
    KeySender &m_keys;
    TrustCheck &m_trust;
    Clock &m_clock;
};
