import QtQuick

// Keeps the keys on a control of `home` (a view that routes them) when the control that
// had them goes away. Qt leaves them on a control that was hidden, itself or with a part
// of the view around it, where nobody sees them, Space and Return still press it and the
// next Tab goes on from a place no longer shown; and it gives the keys of a disabled or
// destroyed control to the window itself, where no view sees them.
//
// They go on to the control that a Tab from the one that went away reaches, when that lies
// in `area` (the part of the view whose controls belong together), else to `fallback`
// (the view's main button), in both cases with the ring that a Tab shows; without either
// (a control destroyed with a page), back to `home`.
Item {
    id: keeper

    property Item home
    property Item area: home
    property Item fallback: null

    // The control of `home` that has the keys: the one to go on from once it goes away.
    property Item holder: null

    function contains(outer, item) {
        for (let inner = item; inner; inner = inner.parent) {
            if (inner === outer)
                return true
        }
        return false
    }
    function lost(window) {
        const now = window.activeFocusItem
        return now === window.contentItem || (now !== null && !now.visible && keeper.contains(keeper.home, now))
    }
    // Run once what made the control go away has settled (the control that takes its place
    // shown, a destroyed one gone from `holder`).
    function passOn() {
        const window = keeper.home ? keeper.home.Window.window : null
        if (!window || !keeper.lost(window))
            return
        const gone = keeper.holder
        let next = gone ? gone.nextItemInFocusChain(true) : null
        if (next === gone || !keeper.contains(keeper.area, next))
            next = null
        if (!next && keeper.fallback && keeper.fallback.visible && keeper.fallback.enabled)
            next = keeper.fallback
        if (next)
            next.forceActiveFocus(Qt.TabFocusReason)
        else
            keeper.home.forceActiveFocus()
    }

    Connections {
        target: keeper.home ? keeper.home.Window.window : null
        function onActiveFocusItemChanged() {
            const window = keeper.home.Window.window
            if (keeper.lost(window)) {
                Qt.callLater(keeper.passOn)
                return
            }
            const now = window.activeFocusItem
            keeper.holder = now !== keeper.home && keeper.contains(keeper.home, now) ? now : null
        }
    }
    Connections {
        target: keeper.holder
        function onVisibleChanged() {
            if (!keeper.holder.visible)
                Qt.callLater(keeper.passOn)
        }
    }
}
