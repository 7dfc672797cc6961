#pragma once

#include "app/panel/PanelRunState.h"

#include <QString>
#include <Qt>

// What a key press in the panel asks for.
enum class PanelKeyCommand {
    none,             // not the panel's: the focused control gets the key
    submit,           // Return in the input editor
    go,               // the "Go" chip, the default button
    cancel,           // the "Cancel" chip: close the panel
    escape,           // the window's Escape: close the actions list, else the panel
    finishWhenReady,  // replace (or copy and close) once the fix is there
    copy,             // copy the fix
    replace,          // paste the fix over the source's selection
    copyAndClose,     // copy the fix and close (no selection to replace)
    leaveRetry,       // back from the rewrite to the result
    checkRetry,       // grade the rewrite
    retry,            // rewrite from memory
    listen,
    switchExplainIn,  // native <-> English explanations
    toggleActions,    // open the actions list
    saveToDrill,
    toggleExplainMore,
    markKnown,
    pickFirst,        // the first "Did you mean" alternative
    pickSecond,
    feedback,         // the feedback card
    recentDown,       // move the recent-list selection one row down
    recentUp,
    copyRecent,       // copy the selected recent check
    previewRecent,    // show the selected recent check again and rewrite it from memory
    seeAll,           // close the panel and open today's page of the profile
    translate,        // the panel turns to translate mode with the typed text
};

// What the router needs to know about the panel when a key comes in.
struct PanelKeyContext
{
    PanelPhase phase = PanelPhase::input;
    bool retrying = false;
    bool actionsOpen = false;
    bool feedbackOpen = false;
    bool editorFocused = false;
    // The input has no characters at all (not trimmed).
    bool inputEmpty = true;
    // The source application had a selection that a replace can paste over.
    bool hadSelection = false;
    // The run has the service's id (feedback needs one).
    bool hasRunID = false;
    // The recent list shows: phase input, no characters typed, at least one recent check.
    bool showsRecent = false;

    static PanelKeyContext of(const PanelRunState &state, bool editorFocused);
};

// The panel window's one key router: every key the panel handles is decided here, in
// one place, from the panel's state. The window's key presses pass through it before
// any control sees them.
namespace PanelKeyRouter {

PanelKeyCommand route(const PanelKeyContext &context, int key, Qt::KeyboardModifiers modifiers);

// Whether this build carries the command out. A key whose command is not built is not
// the panel's: it goes on to the focused control, so no key pretends to work.
bool isBuilt(PanelKeyCommand command);

// The command of an actions-list row ("listen", "retry", "more", "known", "wrong"), and
// back; none (an empty id) for rows and commands without a counterpart.
PanelKeyCommand commandOf(const QString &actionID);
QString actionOf(PanelKeyCommand command);

} // namespace PanelKeyRouter
