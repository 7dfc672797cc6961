#include "app/panel/PanelKeyRouter.h"

PanelKeyContext PanelKeyContext::of(const PanelRunState &state, bool editorFocused)
{
    PanelKeyContext context;
    context.phase = state.phase;
    context.retrying = state.retrying;
    context.actionsOpen = state.showActions && state.phase == PanelPhase::done;
    context.feedbackOpen = state.showFeedback && state.phase == PanelPhase::done;
    context.editorFocused = editorFocused;
    context.inputEmpty = state.input.isEmpty();
    context.hadSelection = state.source && state.source->hadSelection;
    context.hasRunID = state.runID.has_value();
    context.showsRecent = state.phase == PanelPhase::input && state.input.isEmpty() && state.recentCount > 0;
    return context;
}

namespace {

using Command = PanelKeyCommand;

// Feedback goes with the service's run id; without one the key does nothing.
Command feedback(const PanelKeyContext &c)
{
    return c.hasRunID ? Command::feedback : Command::none;
}

// The editor's own keys: Tab turns to translate, the arrows move the recent selection.
Command editorKey(const PanelKeyContext &c, int key, Qt::KeyboardModifiers mods)
{
    if (!c.editorFocused || mods != Qt::NoModifier)
        return Command::none;
    switch (key) {
    case Qt::Key_Tab:
        return Command::translate;
    case Qt::Key_Down:
        return c.showsRecent ? Command::recentDown : Command::none;
    case Qt::Key_Up:
        return c.showsRecent ? Command::recentUp : Command::none;
    default:
        return Command::none;
    }
}

// The keys of the recent list (the empty input with recent checks).
Command recentKey(const PanelKeyContext &c, int key, Qt::KeyboardModifiers mods)
{
    if (!c.showsRecent)
        return Command::none;
    if (key == Qt::Key_Return && mods == Qt::NoModifier && c.editorFocused)
        return Command::copyRecent;
    if (mods != Qt::ControlModifier)
        return Command::none;
    if (key == Qt::Key_R)
        return Command::previewRecent;
    if (key == Qt::Key_L)
        return Command::seeAll;
    return Command::none;
}

// The keys of a shown result, while no overlay is open and the user is not rewriting.
Command resultKey(const PanelKeyContext &c, int key, Qt::KeyboardModifiers mods)
{
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Return:
        if (mods == Qt::NoModifier)
            return Command::copy;
        if (ctrl)
            return c.hadSelection ? Command::replace : Command::copyAndClose;
        if (mods == Qt::AltModifier)
            return c.hadSelection ? Command::replace : Command::none;
        return Command::none;
    case Qt::Key_C:
        return ctrl ? Command::copy : Command::none;
    case Qt::Key_R:
        return ctrl ? Command::retry : Command::none;
    case Qt::Key_P:
        return ctrl ? Command::listen : Command::none;
    case Qt::Key_T:
        return ctrl ? Command::switchExplainIn : Command::none;
    case Qt::Key_K:
        return ctrl ? Command::toggleActions : ctrlShift ? Command::markKnown : Command::none;
    case Qt::Key_S:
        return ctrl ? Command::saveToDrill : Command::none;
    case Qt::Key_E:
        return ctrl ? Command::toggleExplainMore : Command::none;
    case Qt::Key_1:
        return ctrl ? Command::pickFirst : ctrlShift ? feedback(c) : Command::none;
    case Qt::Key_2:
        return ctrl ? Command::pickSecond : Command::none;
    case Qt::Key_Exclam:
        // "!" is Shift+1 on most layouts: with or without the Shift it asks for feedback.
        return ctrl || ctrlShift ? feedback(c) : Command::none;
    case Qt::Key_Tab:
        // A result leaves the keyboard focus off the editor; Tab still turns to translate
        // at once rather than first walking the focus into the header.
        return mods == Qt::NoModifier ? Command::translate : Command::none;
    default:
        return Command::none;
    }
}

} // namespace

PanelKeyCommand PanelKeyRouter::route(const PanelKeyContext &c, int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad's Enter is Return; where a key sits on the keyboard does not matter.
    modifiers &= ~Qt::KeypadModifier;
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    const bool plain = modifiers == Qt::NoModifier;

    if (key == Qt::Key_Escape) {
        if (!plain)
            return Command::none;
        if (c.phase == PanelPhase::done && c.retrying)
            return Command::leaveRetry;
        if (c.phase == PanelPhase::streaming || (c.phase == PanelPhase::reading && c.inputEmpty))
            return Command::cancel;
        return Command::escape;
    }

    // The editor is disabled while the fix streams.
    if (c.phase != PanelPhase::streaming) {
        if (const Command command = editorKey(c, key, modifiers); command != Command::none)
            return command;
    }
    if (const Command command = recentKey(c, key, modifiers); command != Command::none)
        return command;

    switch (c.phase) {
    case PanelPhase::input:
    case PanelPhase::failed:
        if (key == Qt::Key_Return && plain)
            return c.editorFocused ? Command::submit : Command::go;
        return Command::none;
    case PanelPhase::reading:
        if (key == Qt::Key_Return && plain) {
            if (c.editorFocused)
                return Command::submit;
            return c.inputEmpty ? Command::none : Command::go;
        }
        if (key == Qt::Key_Return && modifiers == Qt::ControlModifier)
            return Command::finishWhenReady;
        return Command::none;
    case PanelPhase::streaming:
        if (key == Qt::Key_Return && modifiers == Qt::ControlModifier)
            return Command::finishWhenReady;
        return Command::none;
    case PanelPhase::done:
        break;
    }

    if (c.retrying) {
        if (key == Qt::Key_Return && (plain || modifiers == Qt::ControlModifier))
            return Command::checkRetry;
        return Command::none;
    }
    // An open overlay takes its own keys; the actions list leaves the panel the
    // shortcuts it shows beside its rows.
    if (c.feedbackOpen)
        return Command::none;
    if (c.actionsOpen) {
        const Command command = resultKey(c, key, modifiers);
        return actionOf(command).isEmpty() ? Command::none : command;
    }
    return resultKey(c, key, modifiers);
}

bool PanelKeyRouter::isBuilt(PanelKeyCommand command)
{
    switch (command) {
    case Command::none:
    case Command::submit:
    case Command::go:
    case Command::cancel:
    case Command::escape:
    case Command::finishWhenReady:
    case Command::copy:
    case Command::replace:
    case Command::copyAndClose:
    case Command::leaveRetry:
    case Command::switchExplainIn:
    case Command::toggleActions:
    case Command::recentDown:
    case Command::recentUp:
    case Command::copyRecent:
    case Command::seeAll:
    case Command::checkRetry:
    case Command::retry:
    case Command::previewRecent:
    case Command::listen:
    case Command::pickFirst:
    case Command::pickSecond:
    case Command::toggleExplainMore:
    case Command::saveToDrill:
    case Command::markKnown:
    case Command::feedback:
    case Command::translate:
        return true;
    }
    return false;
}

namespace {

// The actions list's rows that have a command of their own, by row id.
constexpr std::pair<const char *, Command> listedCommands[] = {
    {"listen", Command::listen},
    {"retry", Command::retry},
    {"more", Command::toggleExplainMore},
    {"known", Command::markKnown},
    {"wrong", Command::feedback},
};

} // namespace

PanelKeyCommand PanelKeyRouter::commandOf(const QString &actionID)
{
    for (const auto &[id, command] : listedCommands) {
        if (actionID == QLatin1String(id))
            return command;
    }
    return Command::none;
}

QString PanelKeyRouter::actionOf(PanelKeyCommand command)
{
    for (const auto &[id, listed] : listedCommands) {
        if (listed == command)
            return QString::fromLatin1(id);
    }
    return {};
}
