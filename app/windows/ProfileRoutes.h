#pragma once

#include "app/windows/ProfilePage.h"
#include "core/client/FeedbackOutbox.h"
#include "core/learning/RecentCheck.h"
#include "core/models/FeedbackRequest.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// What the profile window asks of the rest of the application. An empty route leaves its
// control out of the pages.
struct ProfileRoutes
{
    // Takes the page another part of the application asked the window to show, clearing
    // the request; nothing when there is none.
    std::function<std::optional<ProfilePage>()> takeStartPage;
    // Puts plain text on the clipboard, replacing what it held.
    std::function<void(const QString &)> copyText;
    // Opens the correction panel in fix mode on a stored check, to be written again
    // from memory.
    std::function<void(const RecentCheck &)> tryAgainFromMemory;
    // Sends a verdict on one service run through the feedback outbox.
    std::function<QCoro::Task<FeedbackOutcome>(const QString &runID, FeedbackVerdict verdict)> sendFeedback;
};
