/*
 * Gathers changes into one deferred write through a zero-interval timer and falls back to a slower
 * retry timer while writes fail; both timers end in write().
 */
#include "app/services/SettingsWriter.h"

#include "app/services/SettingsValues.h"

#include <QSettings>

SettingsWriter::SettingsWriter(std::shared_ptr<QSettings> settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
    m_soon.setSingleShot(true);
    m_soon.setInterval(0);
    connect(&m_soon, &QTimer::timeout, this, [this] { (void)write(); });
    m_retry.setSingleShot(true);
    m_retry.setInterval(std::chrono::seconds(30));
    connect(&m_retry, &QTimer::timeout, this, [this] { (void)write(); });
}

SettingsWriter::~SettingsWriter()
{
    // Also what another writer of the file left after Qt's own write failed unseen.
    (void)SettingsValues::writePending(*m_settings);
}

void SettingsWriter::changed()
{
    // Several changes in one turn share the write already due.
    if (!m_soon.isActive())
        m_soon.start();
}

bool SettingsWriter::write()
{
    // This write covers what the timer was due for.
    m_soon.stop();
    if (SettingsValues::writePending(*m_settings)) {
        m_retry.stop();
        m_failing = false;
        return true;
    }
    m_retry.start();
    if (!m_failing) {
        // Set before the signal, so a slot that calls write() and fails again doesn't emit a
        // second time; three failures in a row emit once.
        m_failing = true;
        Q_EMIT failed();
    }
    return false;
}
