/*
 * Writes one console line when the router reports that the token was not kept, either at once or
 * on the first change signal that finds it so.
 */
#include "app/shell/KeyringNotice.h"

#include "app/services/APIRouter.h"
#include "app/services/ConsoleLine.h"
#include "core/client/Brand.h"

#include <memory>

namespace KeyringNotice {

QString consoleLine()
{
    return QStringLiteral("%1: no keyring (Secret Service) is running, so this computer can't remember its sign-in. "
                          "Checks still work. Settings, Advanced shows the status.")
        .arg(Brand::name());
}

void watch(APIRouter &router)
{
    if (router.tokenNotKept()) {
        ConsoleLine::write(consoleLine());
        return;
    }
    // The slot must disconnect itself, but its handle exists only once connect has returned, so
    // both sides share it on the heap.
    auto told = std::make_shared<QMetaObject::Connection>();
    *told = QObject::connect(&router, &APIRouter::tokenNotKeptChanged, &router, [&router, told] {
        if (!router.tokenNotKept())
            return;
        QObject::disconnect(*told);
        ConsoleLine::write(consoleLine());
    });
}

} // namespace KeyringNotice
