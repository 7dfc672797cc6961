#pragma once

#include "app/platform/HotkeyGrabber.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QTimer>

// Global shortcuts as passive key grabs on the root window. Each combination is grabbed
// four times (with and without CapsLock and NumLock) with checked requests: a grab that
// only partly succeeds would let another client have the plain combination, so it
// counts as failed and is undone. Grabs are by keycode, so a keyboard layout change
// grabs again.
class X11HotkeyGrabber final : public HotkeyGrabber, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit X11HotkeyGrabber(QObject *parent = nullptr);
    ~X11HotkeyGrabber() override;

    bool grab(QKeyCombination combination) override;
    void ungrab(QKeyCombination combination) override;
    // Tries the grab from a second connection: refused (BadAccess) means somebody holds
    // it, and together with our own grab that means ours is still in place. A grab
    // from our own connection would always succeed.
    bool isHeld(QKeyCombination combination) override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    // The keysym and core modifier mask of a combination; nothing for keys we can't grab.
    static std::optional<std::pair<quint32, quint16>> keysymAndMask(QKeyCombination combination);

private:
    struct Grab
    {
        quint8 keycode = 0;
        quint16 mask = 0;
    };
    std::optional<Grab> lookUp(QKeyCombination combination) const;
    bool grabVariants(const Grab &grab);
    void ungrabVariants(const Grab &grab);
    QList<quint16> variants(quint16 mask) const;
    void regrabAfterLayoutChange();

    QHash<int, Grab> m_grabs; // by QKeyCombination::toCombined()
    quint8 m_xkbFirstEvent = 0;
    QTimer m_layoutSettle;
};
