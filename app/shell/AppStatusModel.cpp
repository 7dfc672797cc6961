/*
 * Passes the status item's queries and commands on to the application model and holds no state but
 * a QPointer to it. That pointer turns null by itself when the model is destroyed, so each call
 * tests it again before use. Values are read at the moment of the call, so nothing here can go
 * stale.
 */
#include "app/shell/AppStatusModel.h"

#include "app/services/GlobalShortcuts.h"
#include "app/services/Preferences.h"
#include "app/shell/AppModel.h"
#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"
#include "app/windows/WindowManager.h"
#include "core/system/Clock.h"

#include <QWidget>

AppStatusModel::AppStatusModel(AppModel &model)
    : m_model(&model)
{
}

QDateTime AppStatusModel::now() const
{
    // The clock from the services comes first, so a fake one put there also sets the time here.
    return m_model ? m_model->services().clock->now() : Clock::system().now();
}

PauseState AppStatusModel::pause() const
{
    return m_model ? m_model->prefs().pause() : PauseState();
}

bool AppStatusModel::isPaused() const
{
    return m_model && m_model->isPaused();
}

APIRouter::Connection AppStatusModel::connection() const
{
    return m_model ? m_model->router().connection() : APIRouter::Connection::checking();
}

qint64 AppStatusModel::dueCount(const QDateTime &now) const
{
    // The leading :: reaches the free function; a plain dueCount would find this one-argument
    // member and not compile.
    return m_model ? ::dueCount(now, m_model->container().mainContext()) : 0;
}

std::optional<QString> AppStatusModel::storeFailure() const
{
    if (!m_model)
        return std::nullopt;
    const std::optional<QString> failure = m_model->container().mainContext().failure();
    if (!failure)
        return std::nullopt;
    return ModelContext::failureMessage(*failure);
}

QKeySequence AppStatusModel::checkTextShortcut() const
{
    // The shortcuts slot may be empty even while the model lives; the key sequence is then empty
    // too.
    if (!m_model || !m_model->services().shortcuts)
        return {};
    return m_model->services().shortcuts->menuShortcut(ShortcutName::checkText);
}

void AppStatusModel::checkText()
{
    if (m_model)
        m_model->checkText();
}

void AppStatusModel::openSayIt()
{
    if (m_model)
        m_model->openSayIt();
}

void AppStatusModel::openWindow(WindowKind kind)
{
    if (m_model)
        m_model->windows().open(kind);
}

void AppStatusModel::resume()
{
    if (m_model)
        m_model->resume();
}

void AppStatusModel::pauseForMenu()
{
    if (m_model)
        m_model->pauseForMenu();
}

void AppStatusModel::refreshServer()
{
    if (m_model)
        m_model->router().refresh();
}

void AppStatusModel::quit()
{
    if (m_model)
        m_model->quit();
}

std::unique_ptr<QWidget> AppStatusModel::makePopover()
{
    // Calling an empty std::function throws, so the slot is tested first and the caller gets null.
    if (!m_model || !m_model->services().makePopover)
        return nullptr;
    return m_model->services().makePopover(*m_model);
}
