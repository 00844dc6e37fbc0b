#pragma once

class AppState;
class PrinterState;
class UiServices;

// What the printer dialogs write through and show on.
struct PrinterDialogPeers {
    PrinterState *printers = nullptr;
    AppState *app = nullptr;
    UiServices *ui = nullptr;

    // The application root's.
    static PrinterDialogPeers fromRoot();
};
