#pragma once

#include "core/FexloCoreExport.h"
#include "core/models/CorrectionResult.h"

#include <QString>

#include <optional>
#include <variant>

// One event of a correction stream.
class FEXLOCORE_EXPORT StreamEvent
{
public:
    // The next piece of the corrected text as it is produced.
    struct Delta
    {
        QString text;
    };
    // The complete answer.
    struct Result
    {
        CorrectionResult result;
    };
    // The service stored the mistake under this id (absent when it stored none).
    struct Saved
    {
        std::optional<qint64> mistakeID;
    };
    // The run is over: total milliseconds, milliseconds to the first text, the run's id.
    struct Done
    {
        std::optional<qint64> ms;
        std::optional<qint64> ttftMs;
        std::optional<QString> runID;
    };
    using Payload = std::variant<Delta, Result, Saved, Done>;
    enum class Kind { delta, result, saved, done };

    static StreamEvent delta(QString text);
    static StreamEvent result(CorrectionResult result);
    static StreamEvent saved(std::optional<qint64> mistakeID);
    static StreamEvent done(std::optional<qint64> ms, std::optional<qint64> ttftMs, std::optional<QString> runID);

    explicit StreamEvent(Payload payload);

    Kind kind() const;
    const Payload &payload() const { return m_payload; }
    // The payload when the event is of that case, else null.
    template<typename T>
    const T *as() const
    {
        return std::get_if<T>(&m_payload);
    }

    friend FEXLOCORE_EXPORT bool operator==(const StreamEvent &a, const StreamEvent &b);

private:
    Payload m_payload;
};
