/*
 * Builds the two first-run windows: each function makes a view model, moves it into a
 * QuickWindowHost with a QML page and a title, and returns the host as a plain widget. The
 * onboarding window also gets an event filter on its quick widget, which sees key presses before
 * the QML scene does. The filter asks the view whether Return may continue and, if so, offers the
 * key to the model.
 */
#include "app/windows/FirstRunWindows.h"

#include "app/windows/ConsentViewModel.h"
#include "app/windows/OnboardingViewModel.h"
#include "app/windows/QuickWindowHost.h"

#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>

namespace {

// Return goes on to the next step, as the step's main button, while the keys are still on
// the control the step gave them to (the view says when): the control would take it first.
// Tab and Shift+Tab are the user's own moves, which the view hears before they happen.
class StepReturnKey final : public QObject
{
public:
    StepReturnKey(QQuickItem *view, OnboardingViewModel *model, QObject *parent)
        : QObject(parent)
        , m_view(view)
        , m_model(model)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Both pointers turn null when their object is destroyed, so a late key press passes
        // through untouched.
        if (event->type() != QEvent::KeyPress || !m_view || !m_model)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Called by name, so the QML function must keep this name. The Tab is not consumed: it
            // still moves the focus afterwards.
            QMetaObject::invokeMethod(m_view.data(), "keysMovedByUser");
            return QObject::eventFilter(watched, event);
        }
        // Enter on the number pad carries KeypadModifier, so it is masked out: that Enter counts
        // as plain, Shift+Return does not.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // When the model answers false the key goes on to the focused control.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain
            && m_view->property("returnContinues").toBool())
            return m_model->handleKey(key->key(), int(key->modifiers()));
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QQuickItem> m_view;
    QPointer<OnboardingViewModel> m_model;
};

} // namespace

namespace FirstRunWindows {

std::unique_ptr<QWidget> onboarding(QQmlEngine &engine, const Services &services, FirstRunRoutes routes,
                                    int startStep)
{
    // Every pointer in `services` is dereferenced here, so all five must be set.
    auto model = std::make_unique<OnboardingViewModel>(*services.prefs, *services.shortcuts, *services.grabber,
                                                       *services.access, *services.loginItem, std::move(routes),
                                                       startStep);
    // Taken before the move below, which leaves `model` empty.
    OnboardingViewModel *steps = model.get();
    const QString title = OnboardingViewModel::windowTitle();
    auto host = std::make_unique<QuickWindowHost>(engine, QUrl(QStringLiteral("qrc:/Fexlo/windows/OnboardingView.qml")),
                                                  std::move(model), title);
    host->quickWidget()->installEventFilter(new StepReturnKey(host->view(), steps, host.get()));
    return host;
}

std::unique_ptr<QWidget> consent(QQmlEngine &engine, Preferences &prefs, FirstRunRoutes routes)
{
    auto model = std::make_unique<ConsentViewModel>(prefs, std::move(routes));
    return std::make_unique<QuickWindowHost>(engine, QUrl(QStringLiteral("qrc:/Fexlo/windows/ConsentView.qml")),
                                             std::move(model), ConsentViewModel::windowTitle());
}

} // namespace FirstRunWindows
