/*
 * Measures a wait from m_started and turns it into text: the timer calls tick(), which asks
 * LoaderStage for the stage at the elapsed seconds and passes it to setText(). A later label or a
 * return to view goes through startOver(), which resets the start and shows the plain label again.
 * Both clock sources are process-wide, so a replacement affects every LoaderClock.
 */
#include "app/ui/LoaderClock.h"

#include "core/system/LoaderStage.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace {
std::function<double()> &monotonicSource()
{
    static std::function<double()> source;
    return source;
}

std::function<double()> &wallSource()
{
    static std::function<double()> source;
    return source;
}

double monotonicSeconds()
{
    if (monotonicSource())
        return monotonicSource()();
    // Starts at the first call, so its readings only mean something as differences.
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

double secondsSinceReference()
{
    if (wallSource())
        return wallSource()();
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(reference.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
}
} // namespace

LoaderClock::LoaderClock(QObject *parent)
    : QObject(parent)
    , m_started(monotonicSeconds())
{
    m_refresh.setInterval(1000);
    connect(&m_refresh, &QTimer::timeout, this, &LoaderClock::tick);
}

void LoaderClock::setLabel(const QString &label)
{
    if (m_labelSet && m_label == label)
        return;
    m_label = label;
    const bool first = !m_labelSet;
    m_labelSet = true;
    Q_EMIT labelChanged();
    // The first label starts the timer but leaves m_started at construction time, so a label set 2
    // s later already counts 2 s of waiting.
    if (first) {
        m_refresh.start();
        setText(m_label);
    } else {
        startOver();
    }
}

void LoaderClock::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
    if (shown)
        startOver();
}

void LoaderClock::startOver()
{
    m_started = monotonicSeconds();
    // The refreshes keep a one-second rhythm from the new start.
    if (m_refresh.isActive())
        m_refresh.start();
    setText(m_label);
}

void LoaderClock::tick()
{
    const QString stage = LoaderStage::text(m_label, monotonicSeconds() - m_started);
    if (stage == m_text)
        return;
    // Raised around setText() so that handlers of textChanged read advancing as true; startOver()
    // leaves it false.
    m_advancing = true;
    Q_EMIT advancingChanged();
    setText(stage);
    m_advancing = false;
    Q_EMIT advancingChanged();
}

double LoaderClock::pulseNow() const
{
    return LoaderStage::pulseOpacity(secondsSinceReference());
}

void LoaderClock::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

void LoaderClock::setClocksForTesting(std::function<double()> monotonic, std::function<double()> wall)
{
    monotonicSource() = std::move(monotonic);
    wallSource() = std::move(wall);
}
