/*
 * Works out the bar's chips and replace pill from the last run state and the "Copied" mark, and
 * turns presses into request signals for the owner to act on. Nothing derived is kept: buttonsFor
 * maps phase, input and retry flag to chips on each read, and the single changed signal makes
 * views read all of it again. Presses are checked against what the bar shows at that moment before
 * anything is emitted.
 */
#include "app/panel/BottomBarModel.h"

#include "core/text/Unicode.h"

#include <QVariantMap>

namespace {
const QString returnKey = QStringLiteral("↩");
const QString escapeKey = QStringLiteral("esc");

BarButton goButton(double opacity)
{
    // The fields are filled by position, in the order BarButton declares them: here prominent is
    // false and accent true.
    return {QStringLiteral("go"), QStringLiteral("Go"), {returnKey}, false, true, {}, opacity,
            BarButton::Role::defaultAction};
}

BarButton cancelButton()
{
    return {QStringLiteral("cancel"), QStringLiteral("Cancel"), {escapeKey}, false, false, {}, 1,
            BarButton::Role::cancelAction};
}
} // namespace

BottomBarModel::BottomBarModel(QObject *parent)
    : QObject(parent)
{
}

void BottomBarModel::setState(const PanelRunState &state)
{
    // Compared before the state is overwritten. An update within the same phase, such as the
    // actions list opening, keeps the "Copied" mark.
    const bool phaseMoved = state.phase != m_state.phase;
    m_state = state;
    if (phaseMoved)
        m_copied = false;
    Q_EMIT changed();
}

void BottomBarModel::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    Q_EMIT changed();
}

QList<BarButton> BottomBarModel::buttonsFor(const PanelRunState &state, bool copied)
{
    switch (state.phase) {
    case PanelPhase::input:
    case PanelPhase::failed:
        // Dimmed but still enabled: pressing it with nothing typed shows the inline note.
        return {goButton(Unicode::trimmedWhitespaceAndNewlines(state.input).isEmpty() ? 0.5 : 1)};
    case PanelPhase::reading:
        // Without input yet there is only the reading to cancel; once there is some, Go is offered
        // at full opacity, even for blank text, which the input phase would dim.
        return {state.input.isEmpty() ? cancelButton() : goButton(1)};
    case PanelPhase::streaming:
        return {cancelButton()};
    case PanelPhase::done:
        break;
    }
    // Only the done phase gets this far, so a retry flag set in another phase changes no chips.
    if (state.retrying) {
        return {{QStringLiteral("check"), QStringLiteral("Check"), {returnKey}, true, false, {}, 1, BarButton::Role::none},
                {QStringLiteral("back"), QStringLiteral("Back"), {escapeKey}, false, false, {}, 1, BarButton::Role::none}};
    }
    // Return copies in this phase through the key router; the chip has no role.
    return {{QStringLiteral("copy"), copied ? QStringLiteral("Copied") : QStringLiteral("Copy"), {returnKey}, true, false,
             copied ? QStringLiteral("checkmark") : QString(), 1, BarButton::Role::none}};
}

QVariantList BottomBarModel::buttonList() const
{
    QVariantList list;
    for (const BarButton &button : buttons()) {
        list.append(QVariantMap{{QStringLiteral("id"), button.id},
                                {QStringLiteral("title"), button.title},
                                {QStringLiteral("keys"), button.keys},
                                {QStringLiteral("prominent"), button.prominent},
                                {QStringLiteral("accent"), button.accent},
                                {QStringLiteral("symbol"), button.symbol},
                                {QStringLiteral("opacity"), button.opacity}});
    }
    return list;
}

QString BottomBarModel::pillTitle() const
{
    // The pill can show without a title: a finished run whose source had no selection keeps the
    // pill but offers no Replace.
    return showsPill() && canReplace(m_state) ? QStringLiteral("Replace") : QString();
}

QStringList BottomBarModel::pillKeys() const
{
    if (pillTitle().isEmpty())
        return {};
    // Tied to the title, so the keys are never shown for a Replace that isn't offered.
    return {QStringLiteral("Ctrl"), returnKey};
}

void BottomBarModel::press(const QString &id)
{
    const QList<BarButton> shown = buttons();
    // A press can arrive after the chips changed: "go" once the run is streaming matches nothing,
    // as only "cancel" is shown then, and no signal goes out.
    if (std::none_of(shown.begin(), shown.end(), [&](const BarButton &button) { return button.id == id; }))
        return;
    if (id == QLatin1String("go"))
        Q_EMIT goRequested();
    else if (id == QLatin1String("cancel"))
        Q_EMIT cancelRequested();
    else if (id == QLatin1String("copy"))
        Q_EMIT copyRequested();
    else if (id == QLatin1String("check"))
        Q_EMIT checkRetryRequested();
    else if (id == QLatin1String("back"))
        Q_EMIT leaveRetryRequested();
}

void BottomBarModel::pressReplace()
{
    // The same test that shows the title guards the press, so no replace is requested without a
    // selection or during a retry.
    if (!pillTitle().isEmpty())
        Q_EMIT replaceRequested();
}

void BottomBarModel::toggleActions()
{
    if (showsPill())
        Q_EMIT actionsToggleRequested();
}
