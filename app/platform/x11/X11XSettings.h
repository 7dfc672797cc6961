#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QVariant>

#include <xcb/xcb.h>

#include <optional>

// The X settings of the desktop's settings daemon, followed while the program runs: the
// owner of the screen's _XSETTINGS_S0 selection keeps them on its window's
// _XSETTINGS_SETTINGS property. A change of the property, an owner that goes and a new
// owner (announced by a MANAGER message on the root window) are each read again. Without
// X11 or a daemon there are no settings.
class X11XSettings final : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit X11XSettings(QObject *parent = nullptr);
    ~X11XSettings() override;

    // Reads the settings and starts following them.
    void start();
    std::optional<qint32> integer(const QByteArray &name) const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    void changed();

private:
    void findOwner();
    void read();

    xcb_atom_t m_selection = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    xcb_atom_t m_manager = XCB_NONE;
    xcb_window_t m_owner = XCB_NONE;
    QHash<QByteArray, QVariant> m_settings;
    bool m_started = false;
};
