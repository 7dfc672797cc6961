/*
 * Connects the translate session to the panel's view and turns chips and keys into actions.
 * Session and preference signals lead to refresh(), which fills the result model and then emits
 * changed() so that the view reads the derived properties again. Chips come in through press() and
 * keys through handleKey(); both end in perform(), so a chip and its key act alike. The session
 * and the preferences are held by reference and must outlive this model.
 */
#include "app/panel/TranslatePanelModel.h"

#include "app/panel/ModeSwitchModel.h"
#include "app/panel/TranslateResultModel.h"
#include "app/platform/Clipboard.h"
#include "app/services/Preferences.h"
#include "app/session/TranslateSession.h"
#include "core/system/Clock.h"
#include "core/text/Unicode.h"


namespace {
// These strings are what buttonsFor(), barNoteFor(), the key router and the result model compare
// against, so a changed spelling must change there too. The failed case leaves the switch to reach
// the last return, which gives every path a value.
QString phaseName(const TranslatePhase &phase)
{
    switch (phase.kind()) {
    case TranslatePhase::Kind::idle:
        return QStringLiteral("idle");
    case TranslatePhase::Kind::loading:
        return QStringLiteral("loading");
    case TranslatePhase::Kind::done:
        return QStringLiteral("done");
    case TranslatePhase::Kind::failed:
        break;
    }
    return QStringLiteral("failed");
}
} // namespace

TranslatePanelModel::TranslatePanelModel(TranslateSession &session, Preferences &prefs, Services services,
                                         QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_prefs(prefs)
    , m_services(std::move(services))
    , m_modes(new ModeSwitchModel(this))
    , m_result(new TranslateResultModel(this))
{
    connect(&session, &TranslateSession::inputChanged, this, &TranslatePanelModel::refresh);
    connect(&session, &TranslateSession::resultChanged, this, &TranslatePanelModel::refresh);
    connect(&session, &TranslateSession::phaseChanged, this, [this] {
        // A new phase takes the "Copied" mark away at once.
        setCopied(false);
        refresh();
    });
    connect(&prefs, &Preferences::nativeLanguageChanged, this, &TranslatePanelModel::refresh);
    connect(m_modes, &ModeSwitchModel::fixRequested, this, [this] {
        // The service callbacks are optional, and calling an empty std::function throws, so each
        // one is tested before its call.
        if (m_services.toFix)
            m_services.toFix();
    });
    connect(m_modes, &ModeSwitchModel::translateRequested, this, [this] {
        if (m_services.toTranslate)
            m_services.toTranslate();
    });
    connect(m_result, &TranslateResultModel::retryRequested, this, [this] { m_session.translate(); });
    // Fills the result model from the session's present state, since no signal has arrived yet.
    refresh();
}

TranslatePanelModel::~TranslatePanelModel()
{
    // Cancels the token that each clearCopied() wait was given, so that no wait has to run its
    // full time for a model that is going away.
    m_lifetime.cancel();
}

void TranslatePanelModel::setActive(bool active)
{
    // Passed on even when m_active already has this value; only the activeChanged() signal is held
    // back for a repeat.
    m_modes->setTranslateMode(active);
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
}

QString TranslatePanelModel::fieldText() const
{
    return m_session.input();
}

QString TranslatePanelModel::phase() const
{
    return phaseName(m_session.phase());
}

QString TranslatePanelModel::explanation() const
{
    return explanationFor(m_prefs.nativeLanguage().nativeName());
}

QString TranslatePanelModel::explanationFor(const QString &nativeName)
{
    // One arg() call fills both places, because it replaces every occurrence of the
    // lowest-numbered marker.
    return QStringLiteral("A message in another language becomes %1, with its point, its tone and any idioms "
                          "explained. Text in %1 becomes natural English.")
        .arg(nativeName);
}

QString TranslatePanelModel::barNoteFor(const QString &phase)
{
    if (phase == QLatin1String("loading"))
        return QStringLiteral("Translating…");
    if (phase == QLatin1String("done"))
        return {};
    return QStringLiteral("Tab: back to Fix");
}

// Builds the bar for a phase. Order matters: leadingChip() takes the first of several and
// trailingChip() the last, so in done Copy stands in front and Copy & Close at the end. The ids
// must match the ones press() knows. Idle, failed and any other phase share the Translate chip.
QList<BarButton> TranslatePanelModel::buttonsFor(const QString &phase, bool copied, bool canTranslate)
{
    const QString returnKey = QStringLiteral("↩");
    if (phase == QLatin1String("loading"))
        return {BarButton{QStringLiteral("cancel"), QStringLiteral("Cancel"), {QStringLiteral("esc")}, false, false,
                          {}, 1, BarButton::Role::cancelAction}};
    if (phase == QLatin1String("done"))
        return {BarButton{QStringLiteral("copy"), copied ? QStringLiteral("Copied") : QStringLiteral("Copy"),
                          {returnKey}, true, false, copied ? QStringLiteral("checkmark") : QString(), 1,
                          BarButton::Role::defaultAction},
                BarButton{QStringLiteral("copyAndClose"), QStringLiteral("Copy & Close"),
                          {QStringLiteral("Ctrl"), returnKey}, false, false, {}, 1, BarButton::Role::none}};
    // A blank field dims the chip; pressing it still clears the answer.
    return {BarButton{QStringLiteral("translate"), QStringLiteral("Translate"), {returnKey}, false, true, {},
                      canTranslate ? 1.0 : 0.5, BarButton::Role::defaultAction}};
}

namespace {
// Hands the button to the view as a map under fixed key names; its role is not passed on.
QVariantMap chipMap(const BarButton &button)
{
    return {{QStringLiteral("id"), button.id},
            {QStringLiteral("title"), button.title},
            {QStringLiteral("keys"), button.keys},
            {QStringLiteral("prominent"), button.prominent},
            {QStringLiteral("accent"), button.accent},
            {QStringLiteral("symbol"), button.symbol},
            {QStringLiteral("opacity"), button.opacity}};
}
} // namespace

QVariantMap TranslatePanelModel::leadingChip() const
{
    const QList<BarButton> chips = buttons();
    // A single chip belongs to the trailing end only, so the leading end stays empty then.
    return chips.size() > 1 ? chipMap(chips.first()) : QVariantMap();
}

QVariantMap TranslatePanelModel::trailingChip() const
{
    const QList<BarButton> chips = buttons();
    return chips.isEmpty() ? QVariantMap() : chipMap(chips.last());
}

bool TranslatePanelModel::canTranslate() const
{
    return m_session.canTranslate();
}

void TranslatePanelModel::refresh()
{
    const TranslatePhase phase = m_session.phase();
    // The result model is updated before changed() goes out, so a view that reacts to this signal
    // finds both models at the same state.
    m_result->setState(phaseName(phase), phase.message(), m_session.result(), m_prefs.nativeLanguage());
    Q_EMIT changed();
}

void TranslatePanelModel::editText(const QString &text)
{
    // An unchanged text must stop here: going on would set the phase to idle and take a finished
    // answer off the panel.
    if (text == m_session.input())
        return;
    m_session.setInput(text);
    // An answer in flight belongs to the text that was sent; otherwise the edited text
    // has no answer yet.
    if (!m_session.phase().is(TranslatePhase::Kind::loading))
        m_session.setPhase(TranslatePhase::idle());
}

void TranslatePanelModel::press(const QString &id)
{
    // An id that matches none of these does nothing. Cancel maps to close, so it shuts the panel
    // and leaves the request running.
    if (id == QLatin1String("translate"))
        perform(TranslateKeyCommand::translate);
    else if (id == QLatin1String("cancel"))
        perform(TranslateKeyCommand::close);
    else if (id == QLatin1String("copy"))
        perform(TranslateKeyCommand::copy);
    else if (id == QLatin1String("copyAndClose"))
        perform(TranslateKeyCommand::copyAndClose);
}

bool TranslatePanelModel::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const TranslateKeyCommand command = TranslateKeyRouter::route(phase(), m_fieldFocused, key, modifiers);
    if (command == TranslateKeyCommand::none)
        return false;
    perform(command);
    // The key counts as used once it has a command, even when that command finds nothing to do,
    // such as a copy without an answer.
    return true;
}

void TranslatePanelModel::perform(TranslateKeyCommand command)
{
    switch (command) {
    case TranslateKeyCommand::none:
        return;
    case TranslateKeyCommand::submit:
        submit();
        return;
    case TranslateKeyCommand::translate:
        m_session.translate();
        return;
    case TranslateKeyCommand::copy:
        copyResult();
        return;
    case TranslateKeyCommand::copyAndClose:
        // Needed because copyResult() looks only at whether the session holds a result, not at the
        // phase. Once past this test the panel closes whether or not the copy succeeded.
        if (!m_session.phase().is(TranslatePhase::Kind::done))
            return;
        copyResult();
        if (m_services.closePanel)
            m_services.closePanel();
        return;
    case TranslateKeyCommand::toFix:
        if (m_services.toFix)
            m_services.toFix();
        return;
    case TranslateKeyCommand::close:
        // Only the panel closes: a request in flight still lands in the session.
        if (m_services.closePanel)
            m_services.closePanel();
        return;
    }
}

void TranslatePanelModel::submit()
{
    // Return copies only an answer to the text in the field now; an answer to a text
    // edited while it was on its way is not what the field says, so Return sends the
    // field's text instead.
    const bool answersField = m_session.resultFor() == Unicode::trimmedWhitespaceAndNewlines(m_session.input());
    // Both conditions are needed: after a failure Return sends the text again even if an older
    // result matches it.
    if (m_session.phase().is(TranslatePhase::Kind::done) && answersField) {
        copyResult();
        return;
    }
    m_session.translate();
}

bool TranslatePanelModel::copyResult()
{
    const std::optional<TranslateResult> result = m_session.result();
    // Without an answer or a clipboard nothing is marked, so "Copied" never shows for a copy that
    // was not made.
    if (!result || !m_services.clipboard)
        return false;
    m_services.clipboard->setText(Unicode::withoutControls(result->translation));
    // Without a clock no wait starts, and the mark then stays until the next phase change.
    setCopied(true);
    // Each copy clears the mark after its own wait; the first to end clears it.
    if (m_services.clock)
        clearCopied(QPointer<TranslatePanelModel>(this), m_services.clock, m_lifetime.token());
    return true;
}

void TranslatePanelModel::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    // The Copy chip's title and symbol depend on the mark, so the view must read the chips again;
    // the result model does not use it and needs no refresh.
    Q_EMIT changed();
}

// Static and given a QPointer, because the model may be destroyed while the coroutine is
// suspended. Copies at 0 ms and 1000 ms start two waits, and the first one takes the mark away at
// about 1200 ms.
QCoro::Task<void> TranslatePanelModel::clearCopied(QPointer<TranslatePanelModel> model, Clock *clock,
                                                   CancellationToken token)
{
    try {
        // Made outside the co_await: g++ 12 destroys temporaries made inside it twice.
        QCoro::Task<void> wait = clock->sleep(copiedFor, std::move(token));
        co_await std::move(wait);
    } catch (const OperationCancelled &) {
    }
    // Reached after a full wait and after a cancelled one; the pointer is null once the model is
    // gone.
    if (model)
        model->setCopied(false);
}
