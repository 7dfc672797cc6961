#pragma once

#include <QClipboard>

#include <chrono>

// Asks a selection's owner for its list of formats on a connection of its own and waits
// a bounded time for the answer. Qt reads a selection on the main thread and waits up to
// 5 s for each answer, once per format, so an owner that never answers would freeze the
// program; a read only goes to Qt once the owner has shown that it answers.
namespace X11SelectionProbe {

// How long an owner has to answer.
inline constexpr std::chrono::milliseconds answerLimit{400};

// Whether the owner of `mode`'s selection answered within `limit`. True when nobody owns
// it, when we own it (Qt answers itself) and off X11.
bool ownerAnswers(QClipboard::Mode mode, std::chrono::milliseconds limit = answerLimit);

} // namespace X11SelectionProbe
