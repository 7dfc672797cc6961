#pragma once

#include <cstdint>

// Keycode lookup in the keyboard group that is active now. The plain keysym lookup
// answers for the first group only: with Turkish F as the active second group it gave
// the key that types "v" for "c", and a copy became a paste over the user's selection.
// Kept apart because Xlib's headers clash with Qt's.
namespace XkbKeycodes {

// The keycode that types `keysym` at the base level of the active group; else the
// first group's keycode; 0 when no key has it.
std::uint8_t inActiveGroup(std::uint32_t keysym);

} // namespace XkbKeycodes
