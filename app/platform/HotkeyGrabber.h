#pragma once

#include <QKeyCombination>
#include <QObject>

// System-wide key combinations: grabbed by this program, pressed anywhere.
class HotkeyGrabber : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~HotkeyGrabber() override;

    // Takes the combination for this program. False when it can't be had whole (another
    // application holds it, or the key doesn't exist here); then nothing is held.
    virtual bool grab(QKeyCombination combination) = 0;
    virtual void ungrab(QKeyCombination combination) = 0;
    // Asks the desktop whether this program's grab of the combination is still in place.
    virtual bool isHeld(QKeyCombination combination) = 0;

Q_SIGNALS:
    void pressed(QKeyCombination combination);
};
