/*
 * Reads and changes the login item; the item itself is asked each time, so no state is kept here.
 */
#include "app/services/LaunchAtLogin.h"

#include "app/platform/LoginItem.h"
#include "app/services/ConsoleLine.h"

#include <exception>

namespace LaunchAtLogin {

State currentState(LoginItem &item)
{
    return item.isEnabled() ? State::on : State::off;
}

void setLaunchAtLogin(bool enabled, LoginItem &item)
{
    // A failure ends here as text, so a caller learns the outcome from currentState().
    try {
        item.setEnabled(enabled);
    } catch (const std::exception &error) {
        ConsoleLine::write(QStringLiteral("Quendix: launch at login change failed: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace LaunchAtLogin
