#pragma once

#include "OrderPrinter.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>

class AppDatabase;
class AnzState;
class HuepayDirectService;
class LinklyCloudState;
class OrderingAppState;
class PyngDirectService;
class Services;
class SocketClientService;
class SpiState;
class UiServices;
class WindcaveState;

// What the cart works with besides the screen. Each peer may be missing while the kiosk starts;
// an operation that needs a missing one fails with std::logic_error and changes nothing. The
// database and the provider states are looked up when first needed, so none is made early.
struct CartPeers {
    template<typename T>
    using Lookup = std::function<T *()>;

    OrderingAppState *appState = nullptr;
    Lookup<AppDatabase> database;
    Services *services = nullptr;
    SocketClientService *socket = nullptr;
    Lookup<SpiState> spi;
    Lookup<AnzState> anz;
    Lookup<WindcaveState> windcave;
    Lookup<LinklyCloudState> linklyCloud;
    PyngDirectService *pyng = nullptr;
    HuepayDirectService *huepay = nullptr;
    OrderPrinterFactory printer;
};

// Clock and waits of the cart, production values by default.
struct CartTimings {
    std::function<QDateTime()> now = [] {
        return QDateTime::currentDateTime();
    };
    // A completion request that got no answer is sent again after this wait, doubling up to
    // `retryMax`, at most `retryAttempts` times in all.
    std::chrono::milliseconds retryFirst{1000};
    std::chrono::milliseconds retryMax{30000};
    int retryAttempts = 10;
};

// The screen, peers and clock the cart and its helpers share. A peer is checked when it is
// used: a missing one throws std::logic_error.
class CartContext {
public:
    CartContext(UiServices &ui, CartPeers peers, CartTimings timings)
        : ui(ui)
        , peers(std::move(peers))
        , timings(std::move(timings)) {}

    [[nodiscard]] OrderingAppState &appState() const;
    [[nodiscard]] AppDatabase &database() const;
    [[nodiscard]] Services &services() const;
    // The loaded store's id; throws before the profile has loaded.
    [[nodiscard]] QString storeId() const;
    [[nodiscard]] bool offline() const;
    [[nodiscard]] QDateTime now() const { return timings.now(); }

    UiServices &ui;
    CartPeers peers;
    CartTimings timings;
};
