/*
 * Collects what the printer dialogs need from the application root, all null without one.
 */
#include "PrinterDialogPeers.h"

#include "states/AppRoot.h"

PrinterDialogPeers PrinterDialogPeers::fromRoot() {
    AppRoot *root = AppRoot::current();
    if (!root)
        return {};
    return {root->printerState(), root->appState(), &root->ui(), {}};
}
