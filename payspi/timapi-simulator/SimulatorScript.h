#pragma once

#include <QString>

#include <optional>

namespace timapisim {

// What the simulated terminal does, read from a text such as
// "pairing=ok,purchase=declined,delayMs=1500,surcharge=25".
struct SimulatorScript {
    enum class Pairing { ok, failed, silent };
    enum class Purchase { approved, declined, error, silent };

    Pairing pairing = Pairing::ok;
    Purchase purchase = Purchase::approved;
    // How long the terminal takes before each answer event.
    int delayMs = 0;
    // The surcharge in cents the terminal adds to an approved purchase.
    int surchargeCents = 0;

    // Null on an unknown key or value; every key is optional.
    static std::optional<SimulatorScript> parse(const QString &text);
};

} // namespace timapisim
