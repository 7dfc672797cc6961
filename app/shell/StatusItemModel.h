#pragma once

#include "app/services/APIRouter.h"
#include "app/windows/WindowKind.h"
#include "core/system/PauseState.h"

#include <QDateTime>
#include <QKeySequence>

#include <memory>
#include <optional>

class QWidget;

// What the status item needs of the application: the state its button and menu show,
// the commands its entries run and the popover's content. The application model fills
// it; the status item knows nothing else of the model. Main thread only.
class StatusItemModel
{
public:
    virtual ~StatusItemModel() = default;

    virtual QDateTime now() const = 0;
    virtual PauseState pause() const = 0;
    virtual bool isPaused() const = 0;
    virtual APIRouter::Connection connection() const = 0;
    // Drill items due at `now`.
    virtual qint64 dueCount(const QDateTime &now) const = 0;
    // The check shortcut as the menu shows it; empty when none is set.
    virtual QKeySequence checkTextShortcut() const = 0;
    // "History can't be saved: <reason>" once the store failed, else nothing.
    virtual std::optional<QString> storeFailure() const = 0;

    virtual void checkText() = 0;
    virtual void openSayIt() = 0;
    virtual void openWindow(WindowKind kind) = 0;
    virtual void resume() = 0;
    virtual void pauseForMenu() = 0;
    virtual void refreshServer() = 0;
    virtual void quit() = 0;

    // The popover's content, made once; nothing gives an empty popover.
    virtual std::unique_ptr<QWidget> makePopover() = 0;
};
