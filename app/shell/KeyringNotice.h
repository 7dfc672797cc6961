#pragma once

#include <QString>

class APIRouter;

// What the program says when the keyring can't keep this computer's sign-in (no Secret
// Service on the desktop): once per start, on the console, in plain words; the Advanced
// settings pane shows the same under the server's status. Nothing else changes: no new
// account is asked for.
namespace KeyringNotice {

QString consoleLine();

// Writes the line now when the router already knows, else when it first finds out.
void watch(APIRouter &router);

} // namespace KeyringNotice
