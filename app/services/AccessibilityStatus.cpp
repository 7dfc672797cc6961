/*
 * Keeps the last answer of the trust check and tells observers when it flips. The constructor
 * takes the first reading, and after that refresh() alone changes the value, either called
 * directly or when the application turns active.
 */
#include "app/services/AccessibilityStatus.h"

#include "app/platform/Platform.h"
#include "app/platform/TrustCheck.h"

#include <QGuiApplication>

AccessibilityStatus::AccessibilityStatus(TrustCheck &check, QObject *parent)
    : QObject(parent)
    , m_check(check)
    , m_trusted(check.isTrusted())
{
    if (qGuiApp) {
        m_activation = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                               [this](Qt::ApplicationState state) {
                                   if (state == Qt::ApplicationActive)
                                       refresh();
                               });
    }
}

AccessibilityStatus &AccessibilityStatus::shared()
{
    static auto *status = new AccessibilityStatus(Platform::trustCheck());
    return *status;
}

void AccessibilityStatus::refresh()
{
    const bool now = m_check.isTrusted();
    if (now == m_trusted)
        return;
    // Stored before the signal, so a slot that reads trusted() gets the new answer.
    m_trusted = now;
    Q_EMIT trustedChanged();
}

void AccessibilityStatus::promptForAccessibility()
{
}

void AccessibilityStatus::openAccessibilitySettings()
{
}
