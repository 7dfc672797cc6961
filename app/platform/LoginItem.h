#pragma once

// Whether this program starts when the user logs in.
class LoginItem
{
public:
    virtual ~LoginItem();
    virtual bool isEnabled() = 0;
    // Throws std::runtime_error, with a readable description, when the change fails.
    virtual void setEnabled(bool enabled) = 0;
};
