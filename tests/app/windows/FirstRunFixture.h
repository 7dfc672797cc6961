#pragma once

#include "app/platform/fake/FakeHotkeyGrabber.h"
#include "app/platform/fake/FakeLoginItem.h"
#include "app/platform/fake/FakeTrustCheck.h"
#include "app/services/AccessibilityStatus.h"
#include "app/services/GlobalShortcuts.h"
#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/windows/FirstRunRoutes.h"
#include "tests/support/TempSettings.h"

#include <QStringList>

// Everything a first-run window needs, over scratch settings and fakes of the desktop;
// the routes write what they were asked into `calls`, in order.
struct FirstRunFixture
{
    TempSettings temp;
    std::shared_ptr<QSettings> defaults = SettingsValues::openDomain(QStringLiteral("first-run-test"));
    Preferences prefs{defaults, [] { return QStringList(); }};
    FakeHotkeyGrabber grabber;
    GlobalShortcuts shortcuts{grabber, *defaults};
    FakeTrustCheck trust;
    AccessibilityStatus access{trust};
    FakeLoginItem loginItem;
    QStringList calls;

    FirstRunRoutes routes()
    {
        return {[this] { calls << QStringLiteral("close onboarding"); },
                [this] { calls << QStringLiteral("close consent"); },
                [this] { calls << QStringLiteral("open consent"); },
                [this] { calls << QStringLiteral("check text"); },
                [this] { calls << QStringLiteral("refresh router"); },
                [this](const QUrl &url) { calls << QStringLiteral("open ") + url.toString(); }};
    }
    // The key written to the settings file, as a new process would read it.
    QVariant stored(const QString &key) const { return defaults->value(key); }
};
