/*
 * Turns a snapshot of the panel's run into one footer line. setState() passes it to lineFor(),
 * which picks the text by phase and leaves a finished run to doneLine(), where the first matching
 * message wins. Only the resulting line is kept, and changed goes out only when it differs from
 * the last one, so updates that leave the line alone stay silent. The functions that build a line
 * hold no state: equal run states give equal lines.
 */
#include "app/panel/StatusLineModel.h"

#include "app/panel/AppIconProvider.h"

namespace {

QString appName(const PanelRunState &state)
{
    return state.source ? state.source->appName : QStringLiteral("the app");
}

QString sourceIconID(const PanelRunState &state)
{
    return state.source ? state.source->bundleID.value_or(QString()) : QString();
}

// An empty text means listening has nothing to report, which lets doneLine() go on to the drill
// messages. Loading is tested first, so a failure held in the state stays hidden as long as
// loading is set.
QString listenText(const PanelRunState &state)
{
    using Failure = AlignedSpeechPlayer::Failure;
    if (state.listen.loading)
        return QStringLiteral("Loading the voice…");
    if (!state.listen.failure)
        return {};
    switch (*state.listen.failure) {
    // This failure has two wordings: with the AI services off the user is sent to the settings,
    // otherwise to the connection.
    case Failure::noService:
        if (state.aiServicesOff)
            return QStringLiteral("Listen needs the AI services. Turn them on in Settings → Advanced.");
        return QStringLiteral("Couldn't get the voice. Check your connection.");
    case Failure::unreachable:
        return QStringLiteral("Couldn't get the voice. Check your connection.");
    case Failure::serviceBusy:
        return QStringLiteral("The voice service is busy. Try again in a moment.");
    case Failure::serviceError:
        return QStringLiteral("The voice service had a problem. Try again.");
    case Failure::notPlayable:
        return QStringLiteral("Couldn't play the voice.");
    case Failure::noSoundOutput:
        return QStringLiteral("Couldn't play the voice: no sound output found.");
    }
    return {};
}

// The order is the priority: the rewrite silences everything, a feedback confirmation comes before
// the listen state, and that before the drill message. A confirmation shows even without a result;
// the later messages need one.
StatusLine doneLine(const PanelRunState &state)
{
    StatusLine line;
    // The rewrite from memory has no status row.
    if (state.retrying)
        return line;
    if (state.feedbackConfirmation) {
        line.symbol = QStringLiteral("checkmark.circle.fill");
        line.text = *state.feedbackConfirmation;
        return line;
    }
    if (!state.result)
        return line;
    line.text = listenText(state);
    if (!line.text.isEmpty())
        return line;
    const CorrectionResult &result = *state.result;
    // A mistake or chunk outside the drill is reported before its storage is looked at, so
    // drillStored matters only with inDrill set. When a result has both, the mistake's wording
    // wins.
    if ((result.mistake || result.chunk) && !state.inDrill) {
        line.text = QStringLiteral("Not in your drill");
    } else if ((result.mistake || result.chunk) && !state.drillStored) {
        line.text = QStringLiteral("Not saved yet · history can't be written now");
    } else if (result.mistake) {
        // A first sighting gets no count; a seenCount of 2 gives "Saved to your drill · 2nd time".
        line.text = state.seenCount < 2 ? QStringLiteral("Saved to your drill")
                                        : QStringLiteral("Saved to your drill · ")
                + StatusLineModel::ordinal(state.seenCount) + QStringLiteral(" time");
    } else if (result.chunk) {
        // The second figure is the sum of both counts: 3 English first and 2 native only read 3/5.
        line.text = QStringLiteral("Chunk saved · English first today %1/%2")
                        .arg(state.englishFirstToday)
                        .arg(state.englishFirstToday + state.nativeOnlyToday);
    } else if (!result.didYouMean.isEmpty() && !state.chosenAlternative) {
        line.text = QStringLiteral("Pick the meaning you want · Ctrl+1 or Ctrl+2");
    }
    return line;
}

} // namespace

StatusLineModel::StatusLineModel(QObject *parent)
    : QObject(parent)
{
    // Computed at once so that the line is that of a default run before the first setState().
    m_line = lineFor(PanelRunState());
}

void StatusLineModel::setState(const PanelRunState &state)
{
    StatusLine line = lineFor(state);
    if (line == m_line)
        return;
    m_line = std::move(line);
    Q_EMIT changed();
}

QString StatusLineModel::iconSource() const
{
    return m_line.iconSize > 0 ? AppIconProvider::source(m_line.iconAppID, m_line.iconPid) : QString();
}

StatusLine StatusLineModel::lineFor(const PanelRunState &state)
{
    const bool offline = state.usedOffline || state.connectionOffline;
    StatusLine line;
    switch (state.phase) {
    case PanelPhase::input:
        if (state.source) {
            line.iconAppID = sourceIconID(state);
            line.iconPid = state.source->pid;
            line.iconSize = 12;
            line.iconOpacity = 0.7;
            line.text = QStringLiteral("From ") + state.source->appName;
            line.faint = true;
        } else if (offline) {
            line.text = QStringLiteral("Offline · answers come from a local helper");
        } else {
            line.text = QStringLiteral("↩ to fix · esc to close");
        }
        break;
    case PanelPhase::reading:
        if (state.source) {
            line.iconAppID = sourceIconID(state);
            line.iconPid = state.source->pid;
            line.iconSize = 14;
        }
        line.text = QStringLiteral("Reading from ") + appName(state) + QStringLiteral("…");
        break;
    case PanelPhase::streaming:
        if (state.replaceWhenDone)
            line.text = QStringLiteral("Replacing in ") + appName(state) + QStringLiteral(" when it is ready…");
        else if (offline)
            line.text = QStringLiteral("Offline · local answer");
        else
            line.text = QStringLiteral("Fixing at your level (") + state.level + QStringLiteral(")");
        break;
    case PanelPhase::done:
        line = doneLine(state);
        break;
    case PanelPhase::failed:
        line.text = QStringLiteral("Your text is still here");
        break;
    }
    // The mark tells the run's state in every phase, also alone under a result with
    // nothing else to say; the rewrite from memory (and a done run without a result)
    // has no status row at all.
    const bool noRow = state.phase == PanelPhase::done && (state.retrying || !state.result);
    // Set after the switch because the done case replaces the whole line and would wipe a mark set
    // earlier.
    line.offlineMark = offline && !noRow;
    return line;
}

QString StatusLineModel::ordinal(qint64 number)
{
    if (number < 0)
        return QString::number(number);
    const qint64 lastTwo = number % 100;
    QString suffix = QStringLiteral("th");
    // The last two digits decide first: 111 gives 11 and keeps "th", while 121 gives 21 and goes
    // on to its last digit, 1, for "st".
    if (lastTwo < 11 || lastTwo > 13) {
        switch (number % 10) {
        case 1:
            suffix = QStringLiteral("st");
            break;
        case 2:
            suffix = QStringLiteral("nd");
            break;
        case 3:
            suffix = QStringLiteral("rd");
            break;
        default:
            break;
        }
    }
    return QString::number(number) + suffix;
}
