#pragma once

#include "core/FexloCoreExport.h"
#include "core/system/PauseState.h"
#include "core/system/ServerStatus.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One entry of the status item's menu. The application makes one menu item per entry
// (a separator line for `separator`) and acts on the entry the user picks.
class FEXLOCORE_EXPORT StatusMenuItem
{
public:
    enum class Kind { drill, resume, server, checkText, sayIt, profile, pause, settings, quit, separator };

    static StatusMenuItem drill(int due);
    static StatusMenuItem resume(const QDateTime &until);
    static StatusMenuItem server(const ServerStatus &status);
    static StatusMenuItem checkText() { return StatusMenuItem(Kind::checkText); }
    static StatusMenuItem sayIt() { return StatusMenuItem(Kind::sayIt); }
    static StatusMenuItem profile() { return StatusMenuItem(Kind::profile); }
    static StatusMenuItem pause() { return StatusMenuItem(Kind::pause); }
    static StatusMenuItem settings() { return StatusMenuItem(Kind::settings); }
    static StatusMenuItem quit() { return StatusMenuItem(Kind::quit); }
    static StatusMenuItem separator() { return StatusMenuItem(Kind::separator); }

    // The whole menu, always ten entries, in order.
    static QList<StatusMenuItem> items(const PauseState &pause, const ServerStatus &server, int dueCount, const QDateTime &now);

    Kind kind() const { return m_kind; }
    // Drill items due today (drill only).
    int due() const { return m_due; }
    // End of the pause (resume only).
    QDateTime until() const { return m_until; }
    // The service's state (server only).
    ServerStatus serverStatus() const { return m_server; }

    // The entry's text; `timeFormatter` (the time of day, without the date) is used only
    // for the end of a pause.
    QString title(const std::function<QString(const QDateTime &)> &timeFormatter) const;
    // The key equivalent: "," for settings, "q" for quit.
    std::optional<QString> commandKey() const;

    bool operator==(const StatusMenuItem &other) const = default;

private:
    explicit StatusMenuItem(Kind kind)
        : m_kind(kind)
    {
    }
    Kind m_kind;
    int m_due = 0;
    QDateTime m_until;
    ServerStatus m_server = ServerStatus::checking();
};
