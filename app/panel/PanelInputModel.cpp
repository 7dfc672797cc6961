/*
 * Turns the run's state into the texts the panel's upper half shows, and the user's edits and key
 * actions into request signals. State comes in through setState(), and most getters compute their
 * text from that copy on each call. Edits do not touch the copy: they leave as signals and show up
 * here once the owner passes a new state. Streamed text takes its own path through followStream(),
 * with its own change signal, so a new piece does not refresh the other properties.
 */
#include "app/panel/PanelInputModel.h"

#include "core/client/Brand.h"
#include "core/text/NativeLanguage.h"
#include "core/text/Unicode.h"

#include <QTimer>
#include <QVariantMap>

PanelInputModel::PanelInputModel(QObject *parent)
    : QObject(parent)
{
}

void PanelInputModel::setState(const PanelRunState &state)
{
    // A new run shows its text cut again.
    if (state.phase != m_state.phase && (state.phase == PanelPhase::reading || state.phase == PanelPhase::streaming))
        m_showWhole = false;
    // Stored only after the phase comparison above, which needs the old phase, and before
    // followStream(), which reads the new one.
    m_state = state;
    followStream(m_state.streamed);
    Q_EMIT changed();
}

void PanelInputModel::setStreamed(const QString &streamed)
{
    // Followed, not kept: a copy of the answer held here would make the session's next
    // piece copy the whole answer so far, once a frame.
    followStream(streamed);
}

void PanelInputModel::followStream(const QString &streamed)
{
    // Outside the streaming phase the tail is given an empty text, so a piece that arrives late
    // cannot show.
    const StreamTail::Change change = m_stream.follow(m_state.phase == PanelPhase::streaming ? streamed : QString());
    if (change.kind == StreamTail::Change::Kind::none)
        return;
    if (m_stream.pieces().isEmpty() && !m_streamPieces.shown().isEmpty()) {
        // The stream ended: its text items go a turn later, as the turn that shows what
        // follows has enough to do. Whatever the tail holds by then is shown, so a new
        // stream begun meanwhile keeps its pieces.
        QTimer::singleShot(0, this, [this] { m_streamPieces.showNow(m_stream.pieces()); });
    } else {
        // A few pieces at most, and only the last of them grew, unless the tail started again.
        m_streamPieces.showNow(m_stream.pieces());
    }
    Q_EMIT streamedTextChanged();
}

void PanelInputModel::setTrusted(bool trusted)
{
    // The trust row polls while it shows; an unchanged answer must not make every binding on
    // changed() run again.
    if (m_trusted == trusted)
        return;
    m_trusted = trusted;
    Q_EMIT changed();
}

void PanelInputModel::setAiServicesOff(bool off)
{
    if (m_aiServicesOff == off)
        return;
    m_aiServicesOff = off;
    Q_EMIT changed();
}

QString PanelInputModel::placeholderFor(const PanelRunState &state, const QString &englishName)
{
    // The hint case has to come before the plain retry case, which would otherwise catch it.
    if (isRetrying(state) && state.retryHintVisible)
        return state.input;
    if (isRetrying(state))
        return QStringLiteral("Write it again from memory");
    if (state.phase == PanelPhase::reading)
        return QStringLiteral("Reading your selection…");
    if (state.sayItHint)
        return QStringLiteral("Write it in ") + englishName + QStringLiteral(" — you'll get casual English");
    return QStringLiteral("Write in English or ") + englishName + QStringLiteral("…");
}

QString PanelInputModel::placeholder() const
{
    return placeholderFor(m_state, NativeLanguage::current().englishName());
}

QString PanelInputModel::wholeEditorText() const
{
    return isRetrying(m_state) ? m_state.retryText : m_state.input;
}

qsizetype PanelInputModel::shownLength() const
{
    const QString whole = wholeEditorText();
    if (m_showWhole || whole.size() <= headerChars)
        return whole.size();
    // After an edit of a cut text the cut stays where the edit left it. Cutting at headerChars
    // again would change the editor's text under the user's cursor.
    if (m_editedShown >= 0 && whole == m_editedWhole)
        return m_editedShown;
    // A plain cut at 2,000 units could split a character made of several units.
    return Unicode::lastGraphemeBoundary(whole, 0, headerChars);
}

QString PanelInputModel::editorText() const
{
    return wholeEditorText().left(shownLength());
}

void PanelInputModel::showWholeText()
{
    // A text that is not cut leaves the flag off, so a longer one that follows still starts cut.
    if (m_showWhole || !editorCut())
        return;
    m_showWhole = true;
    Q_EMIT changed();
}

QString PanelInputModel::modeBadgeFor(const PanelRunState &state, const QString &englishName)
{
    if (state.phase != PanelPhase::input || state.input.isEmpty() || !state.inputMode)
        return {};
    const InputMode mode = *state.inputMode;
    if (mode == InputMode::check)
        return {};
    if (mode == InputMode::say)
        return englishName + QStringLiteral(" → Say it");
    return QStringLiteral("Mixed → fix toward meaning");
}

QString PanelInputModel::modeBadge() const
{
    return modeBadgeFor(m_state, NativeLanguage::current().englishName());
}

QString PanelInputModel::aiBanner() const
{
    // The flag comes from setAiServicesOff(), not from the run state's own aiServicesOff.
    if (!m_aiServicesOff || m_state.phase != PanelPhase::input)
        return {};
    return QStringLiteral("AI services are off, so the offline helper answers. Turn them on in Settings → Advanced.");
}

QString PanelInputModel::hintPrimary() const
{
    return m_state.input.isEmpty() ? QStringLiteral("Write the message you want to send.")
                                   : QStringLiteral("Press ↩ to fix it at your level.");
}

QString PanelInputModel::hintSecondary() const
{
    return QStringLiteral("Try English first. If you get stuck, write it in ") + NativeLanguage::current().englishName()
        + QStringLiteral(" and ") + Brand::name() + QStringLiteral(" will say it for you.");
}

QString PanelInputModel::loaderLabelFor(const PanelRunState &state)
{
    switch (state.phase) {
    case PanelPhase::reading:
        return QStringLiteral("Reading from ") + (state.source ? state.source->appName : QStringLiteral("the app"))
            + QStringLiteral("…");
    case PanelPhase::streaming:
        return state.mode == InputMode::say ? QStringLiteral("Saying it in English…") : QStringLiteral("Fixing…");
    case PanelPhase::input:
    case PanelPhase::done:
    case PanelPhase::failed:
        break;
    }
    return {};
}

QString PanelInputModel::loaderLabel() const
{
    return loaderLabelFor(m_state);
}

void PanelInputModel::setInlineNote(std::optional<QString> note)
{
    // No note and an empty note compare as different here, though inlineNote() returns an empty
    // string for both.
    if (m_inlineNote == note)
        return;
    m_inlineNote = std::move(note);
    Q_EMIT inlineNoteChanged();
}

// Joins the edited part with the hidden rest. With 3,000 units cut at 2,000, typing one character
// gives a shownText of 2,001 and a whole of 3,001; m_editedShown becomes 2,001, so when the owner
// hands that text back, editorText() equals what the editor already holds. The two fields must be
// set before the signals, as the owner may answer with setState() at once.
void PanelInputModel::editText(const QString &shownText)
{
    if (shownText == editorText())
        return;
    // What the header does not show stays as it was.
    const QString text = shownText + wholeEditorText().mid(shownLength());
    if (text.size() > shownText.size()) {
        m_editedWhole = text;
        m_editedShown = shownText.size();
    }
    if (isRetrying(m_state)) {
        Q_EMIT retryTextEdited(text);
        return;
    }
    // Emptying the editor leaves a note standing; only text clears it.
    if (!text.isEmpty())
        setInlineNote(std::nullopt);
    Q_EMIT inputEdited(text);
}

void PanelInputModel::submit()
{
    if (isRetrying(m_state)) {
        Q_EMIT retryCheckRequested();
        return;
    }
    submitText();
}

void PanelInputModel::submitText()
{
    // Tests the stored input, not the editor, so the owner must have taken in the last
    // inputEdited(). Trimming serves the test alone.
    if (Unicode::trimmedWhitespaceAndNewlines(m_state.input).isEmpty()) {
        setInlineNote(emptySubmitNote());
        return;
    }
    setInlineNote(std::nullopt);
    Q_EMIT fixRequested();
}

void PanelInputModel::retry()
{
    if (m_state.phase == PanelPhase::failed)
        Q_EMIT retryRequested();
}

QVariantList PanelInputModel::modeSegments()
{
    // Fixed values: the property is CONSTANT, so bindings would not notice a segment that changed
    // later.
    return {QVariantMap{{QStringLiteral("title"), QStringLiteral("Fix")},
                        {QStringLiteral("selected"), true},
                        {QStringLiteral("enabled"), true}},
            QVariantMap{{QStringLiteral("title"), QStringLiteral("Translate")},
                        {QStringLiteral("selected"), false},
                        {QStringLiteral("enabled"), false}}};
}
