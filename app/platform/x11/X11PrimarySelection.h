#pragma once

#include "app/platform/SelectionReader.h"

// The PRIMARY selection, used only while its owner is the client of the active window:
// PRIMARY often still belongs to an application the user left. Even then it is a hint
// (a Qt owner keeps serving text after a deselect), and a blank answer sends the caller
// to the synthetic copy. The caller has found `pid` in front; while no window is active
// (the window manager hands the focus to our panel), an owner of that process counts.
class X11PrimarySelection final : public SelectionReader
{
public:
    std::optional<QString> selectedText(qint32 pid) override;
};
