/*
 * Answers with a preset value and counts the questions.
 */
#pragma once

#include "app/platform/TrustCheck.h"

class FakeTrustCheck final : public TrustCheck
{
public:
    bool trusted = true;
    int checks = 0;
    bool isTrusted() override
    {
        ++checks;
        return trusted;
    }
};
