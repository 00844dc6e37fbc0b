#pragma once

#include <QMetaType>
#include <QString>

#include <span>

// The kiosk's route table and dialog table: one line per screen, in ScreenTable.cpp.
struct RouteEntry {
    const char *name;       // "/home"
    const char *qml;        // path under qrc:/Vornex/, "routes/home/Home.qml"
    QMetaType argumentType; // the typed argument a generated route must be given, or none
};

struct DialogEntry {
    const char *name; // "PincodeDialog", the name `Dialogs::show` takes
    const char *qml;  // path under qrc:/Vornex/
};

namespace ScreenTable {
[[nodiscard]] std::span<const RouteEntry> routes();
[[nodiscard]] std::span<const DialogEntry> dialogs();
// "qrc:/Vornex/<path>"
[[nodiscard]] QString url(const char *qml);
} // namespace ScreenTable
