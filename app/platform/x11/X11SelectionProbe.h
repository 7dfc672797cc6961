#pragma once

#include <QClipboard>
#include <QString>

#include <chrono>
#include <optional>

// Asks a selection's owner for its list of formats on a connection of its own and waits
// a bounded time for the answer. Qt reads a selection on the main thread and waits up to
// 5 s for each answer, once per format, so an owner that never answers would freeze the
// program; a read only goes to Qt once the owner has shown that it answers.
namespace X11SelectionProbe {

// How long an owner has to answer.
inline constexpr std::chrono::milliseconds answerLimit{400};

// Whether the owner of `mode`'s selection answered within `limit`. True when nobody owns
// it, when we own it (Qt answers itself) and off X11.
bool ownerAnswers(QClipboard::Mode mode, std::chrono::milliseconds limit = answerLimit);

// What the owner of a selection gave when asked for its text as UTF8_STRING alone.
struct TextAnswer
{
    enum class Kind {
        text,
        // It answered, but not with UTF8_STRING (an owner that offers only older targets).
        refused,
        // It did not answer within the limit, or there is no owner or no X server.
        none,
    };
    Kind kind = Kind::none;
    QString text;
};

// Reads the selection's text as the owner keeps it (UTF8_STRING, also when it comes in
// increments), each answer awaited at most `limit`. Qt's read of a selection first lists
// every format it could convert, which loads every image format plugin the first time; a
// read of the text asks for nothing else. For a selection of others only: never one we own.
TextAnswer readText(QClipboard::Mode mode, std::chrono::milliseconds limit = answerLimit);

} // namespace X11SelectionProbe
