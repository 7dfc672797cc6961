#pragma once

// The panel's two views: the correction and the translation.
enum class TextMode { fix, translate };
