#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The clock of one waiting indicator: the stage text that replaces the label as the
// wait grows long ("Almost there…", "Still working…"), refreshed once a second from the
// moment the loader appeared or its label last changed; and the pulse of its pixel,
// which follows the wall clock so that every pixel on screen pulses in step.
class LoaderClock : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit LoaderClock(QObject *parent = nullptr);

    QString label() const { return m_label; }
    // A change after the first label starts the count again.
    void setLabel(const QString &label);
    QString text() const { return m_text; }

    // The refresh: recomputes the stage text for the time waited so far.
    void tick();
    // The pixel's opacity now.
    Q_INVOKABLE double pulseNow() const;

    // Seconds on a monotonic clock, and seconds since 1 January 2001 for the pulse;
    // tests put their own in (an empty function restores the real one).
    static void setClocksForTesting(std::function<double()> monotonic, std::function<double()> wall);

Q_SIGNALS:
    void labelChanged();
    void textChanged();

private:
    void setText(const QString &text);

    QString m_label;
    bool m_labelSet = false;
    double m_started = 0;
    QString m_text;
    QTimer m_refresh;
};
