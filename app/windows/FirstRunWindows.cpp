#include "app/windows/FirstRunWindows.h"

#include "app/windows/ConsentViewModel.h"
#include "app/windows/OnboardingViewModel.h"
#include "app/windows/QuickWindowHost.h"

namespace FirstRunWindows {

std::unique_ptr<QWidget> onboarding(QQmlEngine &engine, const Services &services, FirstRunRoutes routes,
                                    int startStep)
{
    auto model = std::make_unique<OnboardingViewModel>(*services.prefs, *services.shortcuts, *services.grabber,
                                                       *services.access, *services.loginItem, std::move(routes),
                                                       startStep);
    const QString title = OnboardingViewModel::windowTitle();
    return std::make_unique<QuickWindowHost>(engine, QUrl(QStringLiteral("qrc:/Fexlo/windows/OnboardingView.qml")),
                                             std::move(model), title);
}

std::unique_ptr<QWidget> consent(QQmlEngine &engine, Preferences &prefs, FirstRunRoutes routes)
{
    auto model = std::make_unique<ConsentViewModel>(prefs, std::move(routes));
    return std::make_unique<QuickWindowHost>(engine, QUrl(QStringLiteral("qrc:/Fexlo/windows/ConsentView.qml")),
                                             std::move(model), ConsentViewModel::windowTitle());
}

} // namespace FirstRunWindows
