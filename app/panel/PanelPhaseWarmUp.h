#pragma once

class QQuickWindow;

// Makes each of the panel's phase views once, hidden, and drops it again, so that the
// first opening and the first answer find their types loaded, their fonts (with any
// fallback fonts their texts need) opened and their text shaped. Without it the reading
// view is made on the first press of the shortcut and the result view when the first
// answer arrives.
namespace PanelPhaseWarmUp {
// The phases' components by their ids in the panel view.
inline constexpr const char *componentIds[] = {"inputContent", "streamingContent", "resultContent", "failedContent"};
// Returns how many phase views were made (a view missing from the panel is skipped).
int run(QQuickWindow &window);
} // namespace PanelPhaseWarmUp
