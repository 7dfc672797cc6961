/*
 * Defines the interface's destructor, which has no cleanup of its own.
 */
#include "app/settings/SyncControl.h"

SyncControl::~SyncControl() = default;
