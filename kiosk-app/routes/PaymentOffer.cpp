/*
 * Reduces the configured payment options to what can be taken right now, then derives the buttons
 * from that list. A first pass filters by availability and terminal state, a second picks one
 * representative per group, and the tiles, fallback and button label all come from those picks.
 * Input order matters inside a group, while the order of the tiles is fixed by the code.
 */
#include "PaymentOffer.h"

bool PaymentOffer::isCardKind(PaymentMethod method) {
    switch (method) {
    case PaymentMethod::WINDCAVE:
    case PaymentMethod::CARD:
    case PaymentMethod::ASSEMBLYPAYMENT:
    case PaymentMethod::ANZPOS:
    case PaymentMethod::LINKLYCLOUD:
        return true;
    default:
        return false;
    }
}

bool PaymentOffer::isQrKind(PaymentMethod method) {
    switch (method) {
    case PaymentMethod::SUPERPAY:
    case PaymentMethod::CHINAPAY:
    case PaymentMethod::OMIPAY:
    case PaymentMethod::MPAY:
    case PaymentMethod::PYNG:
    case PaymentMethod::HUEPAY:
        return true;
    default:
        return false;
    }
}

// Defined by exclusion, so a method added to isQrKind lands in this group unless it is also
// excluded here. HUEPAY and PYNG are left out because they get tiles of their own.
bool PaymentOffer::isOtherQrKind(PaymentMethod method) {
    return isQrKind(method) && method != PaymentMethod::HUEPAY && method != PaymentMethod::PYNG;
}

PaymentOffer PaymentOffer::build(const QList<PaymentMethodOption> &options, bool windcavePaired,
                                 bool linklyCloudReady) {
    PaymentOffer offer;
    for (const PaymentMethodOption &option : options) {
        if (!option.storeAvailable || !option.appAvailable || !option.kioskAvailable)
            continue;
        const PaymentMethod m = option.method;
        if (m == PaymentMethod::WINDCAVE && !windcavePaired)
            continue;
        // A paired Windcave station replaces these two card routes; ANZPOS is not affected by it.
        if ((m == PaymentMethod::CARD || m == PaymentMethod::ASSEMBLYPAYMENT) && windcavePaired)
            continue;
        if (m == PaymentMethod::LINKLYCLOUD && !linklyCloudReady)
            continue;
        // Linkly Cloud displaces the other four card kinds, even a paired Windcave that passed the
        // checks above. If the options don't list LINKLYCLOUD, no card tile results.
        if (linklyCloudReady && (m == PaymentMethod::ASSEMBLYPAYMENT || m == PaymentMethod::WINDCAVE ||
                                 m == PaymentMethod::ANZPOS || m == PaymentMethod::CARD))
            continue;
        offer.offered << m;
    }

    // The first match in each group wins: CASH, SUPERPAY, HUEPAY, OMIPAY gives a HuePay tile and
    // an OtherQr tile carrying SUPERPAY.
    std::optional<PaymentMethod> card, huePay, pyng, otherQr;
    for (PaymentMethod m : offer.offered) {
        if (!card && isCardKind(m))
            card = m;
        if (!huePay && m == PaymentMethod::HUEPAY)
            huePay = m;
        if (!pyng && m == PaymentMethod::PYNG)
            pyng = m;
        if (!otherQr && isOtherQrKind(m))
            otherQr = m;
    }
    if (card)
        offer.tiles << Tile{TileKind::Card, *card, QStringLiteral("cardCheckout")};
    if (huePay)
        offer.tiles << Tile{TileKind::HuePay, *huePay, QStringLiteral("huePayCheckout")};
    if (pyng)
        offer.tiles << Tile{TileKind::Pyng, *pyng, QStringLiteral("pyngCheckout")};
    if (otherQr)
        offer.tiles << Tile{TileKind::OtherQr, *otherQr, QStringLiteral("qrCodeCheckout")};

    // QR methods outrank list order here, so CARD, PYNG falls back to PYNG, while CASH, CARD falls
    // back to CASH. With nothing offered it stays empty.
    if (huePay)
        offer.fallback = huePay;
    else if (pyng)
        offer.fallback = pyng;
    else if (otherQr)
        offer.fallback = otherQr;
    else if (!offer.offered.isEmpty())
        offer.fallback = offer.offered.first();

    // Uses the same ranking as the fallback, so the label matches what the button takes; change
    // both together.
    offer.buttonLabelKey = huePay    ? QStringLiteral("huePayCheckout")
                           : pyng    ? QStringLiteral("pyngCheckout")
                           : otherQr ? QStringLiteral("qrCodeCheckout")
                                     : QStringLiteral("checkout");
    return offer;
}
