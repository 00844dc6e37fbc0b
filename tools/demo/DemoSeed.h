#pragma once

#include <QString>

class DemoRestaurant;

// Prepares a fresh kiosk data folder for the demo: signed in to the demo store (access token in
// the file secret store, store id in the preferences) with the two demo printers and the demo
// station's address configured.
namespace DemoSeed {
// `appSupport` is the kiosk's application-support folder. Returns false when a file could not be
// written. With `anzTerminal` the kiosk's card provider is "ANZ" and the card tile pays by ANZ.
bool seedKiosk(const QString &appSupport, const DemoRestaurant &restaurant, const QString &receiptPrinter,
               const QString &kitchenPrinter, bool anzTerminal = false);
// Marks Windcave paired at `stationId` in a seeded folder, as staff would on the EFTPOS settings page.
bool pairWindcave(const QString &appSupport, const QString &stationId);
} // namespace DemoSeed
