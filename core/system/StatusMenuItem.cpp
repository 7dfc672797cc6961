/*
 * Builds the status menu as a list of plain values, each carrying its kind and the one piece of
 * data that kind needs. The list is a snapshot of the pause, server and drill state passed to
 * items(), so a later change shows only in a newly built list. Text and shortcut are worked out
 * from the kind when asked for.
 */
#include "core/system/StatusMenuItem.h"

StatusMenuItem StatusMenuItem::drill(int due)
{
    StatusMenuItem item(Kind::drill);
    item.m_due = due;
    return item;
}

StatusMenuItem StatusMenuItem::resume(const QDateTime &until)
{
    StatusMenuItem item(Kind::resume);
    item.m_until = until;
    return item;
}

StatusMenuItem StatusMenuItem::server(const ServerStatus &status)
{
    StatusMenuItem item(Kind::server);
    item.m_server = status;
    return item;
}

QList<StatusMenuItem> StatusMenuItem::items(const PauseState &pause, const ServerStatus &server, int dueCount, const QDateTime &now)
{
    // The parameters hide the factories of the same name, hence the qualified pause() and server()
    // calls. Reading *pause.until relies on isPaused(now) being true only when an end is set.
    return {
        checkText(),
        sayIt(),
        drill(dueCount),
        profile(),
        separator(),
        pause.isPaused(now) ? resume(*pause.until) : StatusMenuItem::pause(),
        settings(),
        StatusMenuItem::server(server),
        separator(),
        quit(),
    };
}

QString StatusMenuItem::title(const std::function<QString(const QDateTime &)> &timeFormatter) const
{
    switch (m_kind) {
    case Kind::drill:
        // A count of 0 or below shows no number; 3 gives "Today's Drill (3)".
        if (m_due <= 0)
            return QStringLiteral("Today's Drill");
        return QStringLiteral("Today's Drill (%1)").arg(m_due);
    case Kind::resume:
        // Only this kind calls the formatter, and an empty std::function would throw here.
        return QStringLiteral("Resume Quendix (paused until ") + timeFormatter(m_until) + QLatin1Char(')');
    case Kind::server:
        return m_server.title() + QStringLiteral(" — Check Again");
    case Kind::checkText:
        return QStringLiteral("Check My English");
    case Kind::sayIt:
        return QStringLiteral("Say It in English…");
    case Kind::profile:
        return QStringLiteral("Mistake Profile");
    case Kind::pause:
        return QStringLiteral("Pause Quendix for 1 Hour");
    case Kind::settings:
        return QStringLiteral("Settings…");
    case Kind::quit:
        return QStringLiteral("Quit Quendix");
    case Kind::separator:
        break;
    }
    return {};
}

std::optional<QString> StatusMenuItem::commandKey() const
{
    if (m_kind == Kind::settings)
        return QStringLiteral(",");
    if (m_kind == Kind::quit)
        return QStringLiteral("q");
    return std::nullopt;
}
