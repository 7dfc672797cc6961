/*
 * Answers the trust question with X11KeySender's check for XTest.
 */
#include "app/platform/x11/X11TrustCheck.h"

#include "app/platform/x11/X11KeySender.h"

bool X11TrustCheck::isTrusted()
{
    return X11KeySender::isAvailable();
}
