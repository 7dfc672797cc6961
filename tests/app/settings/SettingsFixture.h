#pragma once

#include "app/platform/fake/FakeNotifications.h"
#include "app/services/DrillReminder.h"
#include "app/settings/SettingsWindow.h"
#include "app/store/ModelContainer.h"
#include "tests/app/windows/FirstRunFixture.h"
#include "tests/support/FakeClock.h"

// Everything a settings pane needs, over scratch settings and fakes of the desktop: the
// first-run fixture's settings, shortcuts and login item, the standard domain of its
// own, an in-memory store, a fixed clock and a reminder over fake notifications.
struct SettingsFixture : FirstRunFixture
{
    std::shared_ptr<QSettings> standard = SettingsValues::openDomain(QStringLiteral("settings-standard"));
    std::unique_ptr<ModelContainer> container = makeModelContainer(true);
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc())};
    FakeNotifications notifications;
    qint64 waiting = 3;
    DrillReminder reminder{&notifications, clock, [this] { return waiting; }, Calendar(QTimeZone::utc())};

    ModelContext &context() { return container->mainContext(); }

    // What the settings window is made with here: these fakes and `router`, no sync.
    SettingsWindow::Services windowServices(APIRouter &router)
    {
        SettingsWindow::Services services;
        services.prefs = &prefs;
        services.router = &router;
        services.context = &context();
        services.standardDefaults = standard.get();
        services.shortcuts = &shortcuts;
        services.grabber = &grabber;
        services.access = &access;
        services.loginItem = &loginItem;
        services.reminder = &reminder;
        services.clock = &clock;
        return services;
    }
};
