/*
 * Keeps the login item's state in memory.
 */
#pragma once

#include "app/platform/LoginItem.h"

#include <stdexcept>
#include <string>

class FakeLoginItem final : public LoginItem
{
public:
    bool enabled = false;
    std::string refusal; // when set, every change throws with it

    bool isEnabled() override { return enabled; }
    void setEnabled(bool value) override
    {
        // Thrown before the assignment, so a refused change leaves the state as it was.
        if (!refusal.empty())
            throw std::runtime_error(refusal);
        enabled = value;
    }
};
