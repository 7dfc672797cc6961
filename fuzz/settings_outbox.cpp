// Reads arbitrary bytes as the settings file: every typed reader takes every key without
// crashing, and the feedback outbox saved in it loads, takes a report and saves a list
// that reads back the same.
#include "app/services/SettingsValues.h"
#include "core/client/FeedbackOutbox.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A folder of our own (0700, a name nobody can guess), removed when the run exits.
    static const QTemporaryDir folder;
    if (!folder.isValid())
        __builtin_trap();
    static const QString path = folder.filePath(QStringLiteral("settings.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QSettings settings(path, QSettings::IniFormat);
    for (const QString &key : settings.allKeys()) {
        SettingsValues::readBool(settings, key);
        SettingsValues::readInteger(settings, key);
        SettingsValues::readString(settings, key);
        SettingsValues::readText(settings, key);
        SettingsValues::readStringList(settings, key);
        SettingsValues::readIntegerList(settings, key);
        SettingsValues::readDate(settings, key);
    }

    QList<FeedbackRequest> saved;
    FeedbackOutbox outbox(FeedbackOutbox::decodeSaved(settings.value(QStringLiteral("feedbackOutbox")).toString()),
                          [&saved](const QList<FeedbackRequest> &list) { saved = list; });
    outbox.enqueue(FeedbackRequest(QStringLiteral("fuzz-run"), FeedbackVerdict::good));
    if (saved != outbox.pending() || saved.size() > FeedbackOutbox::capacity)
        __builtin_trap();
    if (FeedbackOutbox::decodeSaved(FeedbackOutbox::encodeSaved(saved)) != saved)
        __builtin_trap();
    return 0;
}
