#pragma once

#include <QPalette>

class Theme;

// The colours of the program's own widget menus (the tray's menu, the menu bar of the
// popover's window form) in the theme's appearance: the desktop's palette need not match
// it, and a light menu over dark windows reads as someone else's.
namespace MenuPalette {

QPalette of(const Theme &theme);

} // namespace MenuPalette
