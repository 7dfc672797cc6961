#pragma once

#include "app/platform/TrustCheck.h"

// Reading and typing into other applications works when we talk to an X server that
// has the XTest extension.
class X11TrustCheck final : public TrustCheck
{
public:
    bool isTrusted() override;
};
