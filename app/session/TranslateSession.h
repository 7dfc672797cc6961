#pragma once

#include "core/models/TranslateResult.h"
#include "core/system/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class APIRouter;
class FexloAPI;
class Preferences;
struct TranslateRequest;

// Where a translation stands: nothing asked (or the text changed since), a request in
// flight, an answer for `TranslateSession::resultFor()`, or a failure with the sentence
// shown to the user.
class TranslatePhase
{
public:
    enum class Kind { idle, loading, done, failed };

    static TranslatePhase idle() { return TranslatePhase(Kind::idle, {}); }
    static TranslatePhase loading() { return TranslatePhase(Kind::loading, {}); }
    static TranslatePhase done() { return TranslatePhase(Kind::done, {}); }
    static TranslatePhase failed(QString message) { return TranslatePhase(Kind::failed, std::move(message)); }
    TranslatePhase() = default;

    Kind kind() const { return m_kind; }
    bool is(Kind kind) const { return m_kind == kind; }
    // The failure's sentence; empty in the other phases.
    QString message() const { return m_message; }
    bool operator==(const TranslatePhase &other) const = default;

private:
    TranslatePhase(Kind kind, QString message)
        : m_kind(kind)
        , m_message(std::move(message))
    {
    }
    Kind m_kind = Kind::idle;
    QString m_message;
};

// The state behind translate mode: the text of the translate field, the phase of the
// current request and its last answer. One request at a time: a new request, or a
// reset, drops the late answer of the one before (a generation counter), so a stale
// answer never overwrites newer state. Closing the panel does not touch it. Observed
// fields notify only when their value changes. Main thread only.
class TranslateSession final : public QObject
{
    Q_OBJECT

public:
    TranslateSession(APIRouter &router, Preferences &prefs, QObject *parent = nullptr);
    ~TranslateSession() override;

    // As typed: not trimmed.
    QString input() const { return m_input; }
    void setInput(const QString &value);
    TranslatePhase phase() const { return m_phase; }
    void setPhase(const TranslatePhase &value);
    // The last answer; none before the first, after a failure and after a reset.
    std::optional<TranslateResult> result() const { return m_result; }
    void setResult(const std::optional<TranslateResult> &value);
    // The trimmed text that result() answers.
    std::optional<QString> resultFor() const { return m_resultFor; }
    // The field holds something besides white space.
    bool canTranslate() const;
    // Requests sent so far (each one counts against the user's daily allowance).
    quint64 generation() const { return m_generation; }

    // Sends the trimmed input, or clears the answer when it is blank, or does nothing
    // when the answer on screen already belongs to the same text.
    void translate();
    // Drops the request in flight and starts over with `text`; sends nothing.
    void reset(const QString &text);

Q_SIGNALS:
    void inputChanged();
    void phaseChanged();
    void resultChanged();

private:
    void cancelRequest();
    static QCoro::Task<void> run(QPointer<TranslateSession> session, std::shared_ptr<FexloAPI> client,
                                 TranslateRequest request, QString text, quint64 generation,
                                 CancellationToken token);

    APIRouter &m_router;
    Preferences &m_prefs;
    QString m_input;
    TranslatePhase m_phase;
    std::optional<TranslateResult> m_result;
    std::optional<QString> m_resultFor;
    // Counts requests; an answer whose generation is not the current one is dropped.
    quint64 m_generation = 0;
    std::unique_ptr<CancellationSource> m_request;
};
