#pragma once

#include "models/OrderEnums.h"
#include "states/AppState.h"

#include <QList>
#include <QString>

#include <optional>

// What the cart page offers to pay with, built from the app's payment options in their order.
struct PaymentOffer {
    enum class TileKind { Card, HuePay, Pyng, OtherQr };
    struct Tile {
        TileKind kind = TileKind::Card;
        PaymentMethod method = PaymentMethod::CASH;
        QString labelKey; // string-table key of its label
    };

    QList<PaymentMethod> offered;
    QList<Tile> tiles;
    // Taken by the single checkout button when nothing was chosen.
    std::optional<PaymentMethod> fallback;
    QString buttonLabelKey;

    // Fewer than two tiles: the note, names and one checkout button.
    [[nodiscard]] bool compact() const { return tiles.size() < 2; }

    static bool isCardKind(PaymentMethod method);
    static bool isQrKind(PaymentMethod method);
    static bool isOtherQrKind(PaymentMethod method);

    // `windcavePaired`: the Windcave station is paired. `linklyCloudReady`: the active provider is
    // Linkly Cloud and it holds a pairing secret.
    static PaymentOffer build(const QList<PaymentMethodOption> &options, bool windcavePaired,
                              bool linklyCloudReady);
};
