#pragma once

#include "models/PrintZone.h"

#include <QList>

#include <functional>

class AppState;
class PrinterState;
class UiServices;

// What the printer dialogs write through and show on.
struct PrinterDialogPeers {
    PrinterState *printers = nullptr;
    AppState *app = nullptr;
    UiServices *ui = nullptr;
    // The store's print zones; those of the store profile `app` holds unless given. They are
    // read again whenever `app` notifies.
    std::function<QList<PrintZone>()> zones;

    // The application root's.
    static PrinterDialogPeers fromRoot();
};
