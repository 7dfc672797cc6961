#pragma once

#include <QString>

// The desktop's colour emoji font, as fontconfig knows it.
namespace ColorEmojiFont {

// The family of a colour font that draws emoji (the one fontconfig prefers for "emoji"
// when it has several); empty when the desktop has none. Looked up once.
QString family();

} // namespace ColorEmojiFont
