#pragma once

#include <QString>

#include <functional>

class AppModel;
class LaunchOptions;

// The command-line QA modes and the demo account's seeding. They live above the shell
// (app/qa), so the program hands them in (main.cpp); a slot left empty is a mode this
// build does not have.
struct QAModes
{
    // Each starts its mode's task and returns; the task ends the application.
    std::function<void(AppModel &, const LaunchOptions &)> bench;
    std::function<void(AppModel &, const QString &dir)> panelFrames;
    std::function<void(AppModel &, const LaunchOptions &)> measurePanel;
    std::function<void(AppModel &, const QString &dir)> screenshots;
    // The first step of the model's start.
    std::function<void(AppModel &)> seedDemoProfile;
};
