#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The clock of one waiting indicator: the stage text that replaces the label as the
// wait grows long ("Almost there…", "Still working…"), refreshed once a second from the
// moment the loader appeared, its label last changed or it was shown again; and the pulse
// of its pixel, which follows the wall clock so that every pixel on screen pulses in step.
class LoaderClock : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool advancing READ advancing NOTIFY advancingChanged)

public:
    explicit LoaderClock(QObject *parent = nullptr);

    QString label() const { return m_label; }
    // A change after the first label starts the count again.
    void setLabel(const QString &label);
    QString text() const { return m_text; }
    // Whether the loader's window shows it. A loader shown again (its window opened anew)
    // waits afresh from its label.
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    // True only while the text moves on to a later stage as the wait grows, so that a view
    // can ease that change in and show a new start at once.
    bool advancing() const { return m_advancing; }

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
    void shownChanged();
    void advancingChanged();

private:
    void setText(const QString &text);
    void startOver();

    QString m_label;
    bool m_labelSet = false;
    bool m_shown = true;
    bool m_advancing = false;
    double m_started = 0;
    QString m_text;
    QTimer m_refresh;
};
