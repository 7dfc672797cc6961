#pragma once

#include "core/FexloCoreExport.h"
#include "core/system/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One finished check as the recent list and the page of the day show it.
struct FEXLOCORE_EXPORT RecentCheck
{
    QString id;
    QDateTime date;
    QString original;
    QString corrected;
    std::optional<QString> sourceApp;
    std::optional<QString> sourceBundleID;
    std::optional<QString> wrong;
    std::optional<QString> fix;

    bool operator==(const RecentCheck &other) const = default;

    // The newest checks with a non-blank corrected text, newest first (equal dates keep
    // their input order), at most `limit` of them.
    static QList<RecentCheck> latest(const QList<RecentCheck> &checks, qsizetype limit);
    // The checks on the calendar day of `now`, filtered and ordered as `latest`.
    static QList<RecentCheck> today(const QList<RecentCheck> &checks, const QDateTime &now, const Calendar &calendar);
    // The row selected after moving `step` rows from `index` (nothing selected counts as
    // row -1), kept within the rows; nothing when there are no rows.
    static std::optional<qsizetype> move(std::optional<qsizetype> index, qsizetype step, qsizetype count);
};
