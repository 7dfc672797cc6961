#pragma once

#include "app/windows/ProfileRecords.h"
#include "core/learning/MistakeProfile.h"
#include "core/models/Vocabulary.h"
#include "core/system/Calendar.h"

#include <QDateTime>
#include <QLocale>

// What every profile page is computed from, taken once per evaluation of the window.
struct ProfilePageInputs
{
    const ProfileRecords *records = nullptr;
    // Rises each time the records are read again.
    quint64 recordsGeneration = 0;
    QList<MistakeSample> samples;
    MistakeProfile profile; // of the chosen period
    QDateTime now;
    Calendar calendar;
    QLocale locale;
    ExplainLanguage explainIn = ExplainLanguage::en;
};
