/*
 * Builds the drill window and the popover's content, each a view model moved into a
 * QuickWindowHost with its QML page. The popover also gets an event filter on the host that makes
 * the model read the store again at each show event, a rounded corner and an empty title.
 */
#include "app/windows/LearningWindows.h"

#include "app/ui/Theme.h"
#include "app/windows/QuickWindowHost.h"

#include <QEvent>
#include <QPointer>

namespace {

// Reads the popover's figures again whenever it is about to show.
class RefreshOnShow final : public QObject
{
public:
    RefreshOnShow(MenuBarViewModel &model, QObject *parent)
        : QObject(parent)
        , m_model(&model)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter runs before the widget handles the event, so the figures are new by the time
        // the host reacts to being shown. The event is then passed on, not consumed.
        if (event->type() == QEvent::Show && m_model)
            m_model->refresh();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<MenuBarViewModel> m_model;
};

} // namespace

namespace LearningWindows {

std::unique_ptr<QWidget> drill(QQmlEngine &engine, ModelContext &context, Preferences &prefs, Clock &clock,
                               DrillViewModel::Routes routes, std::optional<DrillViewModel::Preset> preset)
{
    auto model = std::make_unique<DrillViewModel>(context, prefs, clock, std::move(routes), std::move(preset));
    return std::make_unique<QuickWindowHost>(engine, QUrl(QStringLiteral("qrc:/Fexlo/windows/DrillView.qml")),
                                             std::move(model), DrillViewModel::windowTitle());
}

std::unique_ptr<QWidget> popover(QQmlEngine &engine, ModelContext &context, Preferences &prefs, APIRouter &router,
                                 Clock &clock, MenuBarViewModel::Routes routes)
{
    auto model = std::make_unique<MenuBarViewModel>(context, prefs, router, clock, std::move(routes));
    // Kept for the filter, since `model` is empty after the move.
    MenuBarViewModel *figures = model.get();
    auto host = std::make_unique<QuickWindowHost>(engine, QUrl(QStringLiteral("qrc:/Fexlo/windows/MenuBarView.qml")),
                                                  std::move(model), QString());
    // The host is the filter's parent, so the filter goes when the host does.
    host->installEventFilter(new RefreshOnShow(*figures, host.get()));
    host->setCornerRadius(Theme::popoverRadius);
    return host;
}

} // namespace LearningWindows
