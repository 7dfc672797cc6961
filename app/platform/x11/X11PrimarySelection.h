#pragma once

#include "app/platform/SelectionReader.h"

// The PRIMARY selection, used only when its owner is the client of the window that was in
// front when the user asked: PRIMARY often still belongs to an application the user left.
// The window in front now is no judge: by the time of the read our panel may have the
// focus, and the window stacked highest after it may be a dock such as a tray. Even from
// the right owner, PRIMARY is a hint (a Qt owner keeps serving text after a deselect), and
// a blank answer sends the caller to the synthetic copy.
class X11PrimarySelection final : public SelectionReader
{
public:
    std::optional<QString> selectedText(const DesktopApp &source) override;
};
