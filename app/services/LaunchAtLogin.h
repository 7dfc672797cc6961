#pragma once

#include "app/platform/Platform.h"

class LoginItem;

// The switch that starts this program when the user logs in.
namespace LaunchAtLogin {

enum class State
{
    on,
    off,
    needsApproval, // kept for the views; the autostart folder never asks for approval
};

State currentState(LoginItem &item = Platform::loginItem());
// Never throws: a refused change writes one console line and leaves the item as it was.
void setLaunchAtLogin(bool enabled, LoginItem &item = Platform::loginItem());

} // namespace LaunchAtLogin
