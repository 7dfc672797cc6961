/*
 * Builds the profile window by handing a new view model to a QuickWindowHost, which owns it, and
 * attaching a watcher to the host. The watcher turns the host's show and activation events into
 * fresh figures and its resizes into the view's size.
 */
#include "app/windows/ProfileWindow.h"

#include "app/windows/ProfileViewModel.h"
#include "app/windows/QuickWindowHost.h"
#include "core/system/Clock.h"

#include <QEvent>

namespace {

const QUrl viewFile(QStringLiteral("qrc:/Fexlo/windows/ProfileView.qml"));

// Tells the view model when its window comes to the front, and keeps the view as large
// as the window the user sizes.
class WindowWatcher final : public QObject
{
public:
    WindowWatcher(ProfileViewModel &model, QuickWindowHost &host)
        : QObject(&host)
        , m_model(model)
        , m_host(host)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        // Opening can bring both events; the second finds the start page already taken and keeps
        // the selection.
        case QEvent::WindowActivate:
            m_model.appear();
            break;
        case QEvent::Resize:
            // The host sizes the view from its implicit size, so a size set by the user has to be
            // passed on here.
            if (QQuickItem *view = m_host.view())
                view->setSize(m_host.size());
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ProfileViewModel &m_model;
    QuickWindowHost &m_host;
};

} // namespace

namespace ProfileWindow {

std::unique_ptr<QWidget> make(QQmlEngine &engine, ModelContext &context, Preferences &prefs, Clock &clock,
                              ProfileRoutes routes)
{
    auto model = std::make_unique<ProfileViewModel>(context, prefs, clock, std::move(routes));
    // Taken before the pointer is moved into the host; the object itself stays where it is.
    ProfileViewModel &viewModel = *model;
    auto host = std::make_unique<QuickWindowHost>(engine, viewFile, std::move(model), QStringLiteral("Mistake Profile"));
    // The watcher is a child of the host, which deletes it.
    host->installEventFilter(new WindowWatcher(viewModel, *host));
    return host;
}

ProfileViewModel *viewModel(QWidget *window)
{
    auto *host = qobject_cast<QuickWindowHost *>(window);
    // Both casts give null on a mismatch, and a null window gives null too.
    return host ? qobject_cast<ProfileViewModel *>(host->viewModel()) : nullptr;
}

} // namespace ProfileWindow
