#pragma once

// Whether this program may read and type into other applications here.
class TrustCheck
{
public:
    virtual ~TrustCheck();
    virtual bool isTrusted() = 0;
};
