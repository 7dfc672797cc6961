#pragma once

#include "core/FexloCoreExport.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One stored mistake as drill planning and the statistics see it.
struct FEXLOCORE_EXPORT MistakeSample
{
    QString category;
    QDateTime date;
    QString original;
    QString corrected;
    QString wrong;
    QString fix;
    std::optional<QString> sourceApp;
    // How many times the mistake was made; every sum adds this, not 1.
    qint64 count = 1;
    std::optional<QString> runID;

    bool operator==(const MistakeSample &other) const = default;
};
