/*
 * Builds a widget palette from a theme: the translucent inks are blended onto the window
 * background first, and the resulting colours are then given to the palette's roles. Active and
 * Inactive get the same colours, so a menu looks alike whether or not its window has the focus,
 * while Disabled gets the fainter text. The line and edge roles come last and are set for all
 * groups at once.
 */
#include "app/shell/MenuPalette.h"

#include "app/ui/Theme.h"

namespace {

// A theme ink (a translucent text colour) laid over the background, as it is drawn.
QColor over(const QColor &ink, const QColor &background)
{
    // Each channel is a weighted mean: ink 1.0 at alpha 0.5 over a background of 0.2 gives 0.5 +
    // 0.1 = 0.6. The result is opaque, and the background's own alpha plays no part.
    const float alpha = ink.alphaF();
    return QColor::fromRgbF(ink.redF() * alpha + background.redF() * (1 - alpha),
                            ink.greenF() * alpha + background.greenF() * (1 - alpha),
                            ink.blueF() * alpha + background.blueF() * (1 - alpha));
}

} // namespace

QPalette MenuPalette::of(const Theme &theme)
{
    const QColor background = theme.windowBackground();
    const QColor text = over(theme.primary(), background);
    const QColor faint = over(theme.secondary(), background);
    QPalette palette(text, background);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Button, background);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        // The highlighted entry as the popover's rows show it: the accent, with its own text.
        palette.setColor(group, QPalette::Highlight, theme.accent());
        palette.setColor(group, QPalette::HighlightedText, theme.onAccent());
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, background);
    palette.setColor(QPalette::Disabled, QPalette::Base, background);
    palette.setColor(QPalette::Disabled, QPalette::Button, background);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, faint);
    palette.setColor(QPalette::Disabled, QPalette::Text, faint);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, faint);
    // The lines between groups of entries.
    const QColor separator = over(theme.separator(), background);
    // Without a group argument, setColor covers Active, Inactive and Disabled together. Light and
    // Midlight match the background, so a style that draws bevels with them shows no bright edge
    // beside the line.
    palette.setColor(QPalette::Mid, separator);
    palette.setColor(QPalette::Dark, separator);
    palette.setColor(QPalette::Light, background);
    palette.setColor(QPalette::Midlight, background);
    palette.setColor(QPalette::Shadow, separator);
    return palette;
}
