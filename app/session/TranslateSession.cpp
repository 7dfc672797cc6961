/*
 * Carries a text from the translate field to the service and its answer back into observable
 * state. translate() trims the input, picks the router's current client and starts run(), which
 * waits for the answer and then writes the result, its text and the phase. Each new start, reset
 * or destruction goes through cancelRequest() first, so run() can tell from its generation and
 * token whether it may still touch the session.
 */
#include "app/session/TranslateSession.h"

#include "app/services/APIRouter.h"
#include "app/services/Preferences.h"
#include "core/client/LiveAPIClient.h"
#include "core/models/TranslateErrors.h"
#include "core/models/TranslateRequest.h"
#include "core/text/Unicode.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTranslate, "ai.tessolt.fexlo.translate")

TranslateSession::TranslateSession(APIRouter &router, Preferences &prefs, QObject *parent)
    : QObject(parent)
    , m_router(router)
    , m_prefs(prefs)
{
}

TranslateSession::~TranslateSession()
{
    // The request in flight wakes, finds its generation gone and ends without a change.
    cancelRequest();
}

void TranslateSession::setInput(const QString &value)
{
    if (m_input == value)
        return;
    m_input = value;
    Q_EMIT inputChanged();
}

void TranslateSession::setPhase(const TranslatePhase &value)
{
    if (m_phase == value)
        return;
    m_phase = value;
    Q_EMIT phaseChanged();
}

void TranslateSession::setResult(const std::optional<TranslateResult> &value)
{
    if (m_result == value)
        return;
    m_result = value;
    Q_EMIT resultChanged();
}

bool TranslateSession::canTranslate() const
{
    return !Unicode::isBlank(m_input);
}

void TranslateSession::cancelRequest()
{
    // A new generation makes any answer still on its way stale.
    ++m_generation;
    if (m_request) {
        m_request->cancel();
        m_request.reset();
    }
}

void TranslateSession::translate()
{
    // Cancelling comes before the blank check, so translating an emptied field also drops the
    // request in flight. The shortcut for an answered text needs the done phase too: with \"a\"
    // answered and \"b\" loading, going back to \"a\" sends it again, because the phase is loading
    // by then.
    const QString text = Unicode::trimmedWhitespaceAndNewlines(m_input);
    cancelRequest();
    if (text.isEmpty()) {
        setPhase(TranslatePhase::idle());
        setResult(std::nullopt);
        m_resultFor.reset();
        return;
    }
    // The answer on screen already belongs to this text: nothing is sent.
    if (m_resultFor == text && m_phase.is(TranslatePhase::Kind::done))
        return;
    // The previous answer stays in `result` while the request runs.
    setPhase(TranslatePhase::loading());
    TranslateRequest request(text, m_prefs.nativeLanguage());
    std::shared_ptr<FexloAPI> client = m_router.client();
    // Used for the log line below; the request is the same for either kind of client.
    const bool live = dynamic_cast<LiveAPIClient *>(client.get()) != nullptr;
    // Character counts only: the text itself never goes into the log.
    qCInfo(lcTranslate, "translate → %s native_lang=%s chars=%lld", live ? "live" : "offline",
           qUtf8Printable(request.nativeLang), static_cast<long long>(Unicode::graphemeCount(text)));
    // Must be set before run() is called: a coroutine task starts at once, and without a client it
    // fails and resets m_request before the call returns.
    m_request = std::make_unique<CancellationSource>();
    run(QPointer<TranslateSession>(this), std::move(client), std::move(request), text, m_generation,
        m_request->token());
}

void TranslateSession::reset(const QString &text)
{
    // Comes first, so the old answer is already stale when the signals below reach their slots.
    cancelRequest();
    setInput(text);
    setPhase(TranslatePhase::idle());
    setResult(std::nullopt);
    m_resultFor.reset();
}

// Static, with the session behind a QPointer, because the session may be deleted while the answer
// is awaited. Whatever the request needs is passed in by value, and no member is used before the
// check after the wait.
QCoro::Task<void> TranslateSession::run(QPointer<TranslateSession> session, std::shared_ptr<FexloAPI> client,
                                        TranslateRequest request, QString text, quint64 generation,
                                        CancellationToken token)
{
    QElapsedTimer started;
    started.start();
    std::optional<TranslateResult> answer;
    // The error is kept rather than handled in the catch, so that the stale check below covers
    // failures as well as answers.
    std::exception_ptr failure;
    try {
        // Thrown inside the try, so a missing client ends in the failed phase like any other
        // error.
        if (!client)
            throw APIError::unreachable(QStringLiteral("no client"));
        auto asking = client->translate(std::move(request), token);
        answer = co_await std::move(asking);
    } catch (...) {
        failure = std::current_exception();
    }
    // A later request or a reset took over: this answer or error is dropped unseen.
    if (!session || token.isCancelled() || session->m_generation != generation)
        co_return;
    session->m_request.reset();
    if (answer) {
        qCInfo(lcTranslate, "translate ← ok %s idioms=%lld %lld ms", qUtf8Printable(answer->direction.rawValue()),
               static_cast<long long>(answer->idioms.size()), static_cast<long long>(started.elapsed()));
        // The result and its text are stored before the phase changes, so a slot that reacts to
        // done finds both in place.
        session->setResult(answer);
        session->m_resultFor = text;
        session->setPhase(TranslatePhase::done());
        co_return;
    }
    qCCritical(lcTranslate, "translate ← failed %s", qUtf8Printable(TranslateErrors::kind(failure)));
    // The previous answer, kept on screen while loading, goes away before the failure is
    // announced.
    session->setResult(std::nullopt);
    session->setPhase(TranslatePhase::failed(TranslateErrors::message(failure)));
}
