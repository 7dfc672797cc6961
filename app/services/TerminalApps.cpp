/*
 * Sorts an application by its window class into one of three ways to paste. pasteWay lower-cases
 * the class and looks it up in two fixed lists, first the terminals that paste from PRIMARY, then
 * those with a paste key of their own; a class in neither list gets the standard paste. isTerminal
 * is derived from that answer, so a class added to either list changes both.
 */
#include "app/services/TerminalApps.h"

#include "core/text/Unicode.h"

#include <QStringList>

namespace {

// Window classes, lower-cased.
const QStringList &primaryPasters()
{
    static const QStringList classes{QStringLiteral("xterm"), QStringLiteral("uxterm"), QStringLiteral("urxvt"),
                                     QStringLiteral("rxvt"), QStringLiteral("urxvt-unicode")};
    return classes;
}

const QStringList &terminalPasters()
{
    static const QStringList classes{
        QStringLiteral("gnome-terminal"), QStringLiteral("gnome-terminal-server"), QStringLiteral("konsole"),
        QStringLiteral("xfce4-terminal"), QStringLiteral("kitty"), QStringLiteral("alacritty"),
        QStringLiteral("tilix"), QStringLiteral("terminator"), QStringLiteral("lxterminal"),
        QStringLiteral("mate-terminal"), QStringLiteral("qterminal"), QStringLiteral("terminology"),
        QStringLiteral("sakura"), QStringLiteral("guake"), QStringLiteral("tilda"), QStringLiteral("st"),
        QStringLiteral("st-256color"), QStringLiteral("wezterm"), QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("foot"), QStringLiteral("deepin-terminal"), QStringLiteral("cool-retro-term"),
        QStringLiteral("x-terminal-emulator"), QStringLiteral("org.gnome.console"), QStringLiteral("kgx"),
        QStringLiteral("ptyxis"), QStringLiteral("com.raggesilver.blackbox")};
    return classes;
}

} // namespace

PasteWay TerminalApps::pasteWay(const std::optional<QString> &windowClass)
{
    // Without a class there is nothing to look up, so the application does not count as a
    // terminal.
    if (!windowClass)
        return PasteWay::standard;
    // The lists hold lower-case names and contains() compares case-sensitively, so "XTerm" has to
    // become "xterm" before it can match.
    const QString name = Unicode::lowercased(*windowClass);
    if (primaryPasters().contains(name))
        return PasteWay::primarySelection;
    if (terminalPasters().contains(name))
        return PasteWay::terminalPaste;
    return PasteWay::standard;
}

bool TerminalApps::isTerminal(const std::optional<QString> &windowClass)
{
    return pasteWay(windowClass) != PasteWay::standard;
}
