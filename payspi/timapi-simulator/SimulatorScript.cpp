/*
 * Turns the simulator's one-line setup text into a SimulatorScript. Parsing starts from a script
 * holding the struct's defaults and overwrites one field for each key=value part, so a key left
 * out keeps its default and a key given twice takes its last value. One bad part rejects the whole
 * text, so the caller gets a complete script or none.
 */
#include "SimulatorScript.h"

#include <QStringList>

namespace timapisim {

namespace {
// Keeps the demo's pauses short; no terminal answer takes a minute.
constexpr int kMaxDelayMs = 30000;
constexpr int kMaxSurchargeCents = 100000;

// Both ends are allowed: with a max of 30000, "30000" passes and "30001" does not. toInt also
// reports failure for empty text, for a fraction and for a number too large for int.
std::optional<int> boundedNumber(const QString &text, int max) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > max)
        return std::nullopt;
    return value;
}
} // namespace

std::optional<SimulatorScript> SimulatorScript::parse(const QString &text) {
    SimulatorScript script;
    // Empty parts are skipped, so an empty text gives the defaults and a trailing comma does no
    // harm.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            return std::nullopt;
        // Trimming both sides lets "delayMs = 1500" read the same as "delayMs=1500".
        const QString key = part.left(eq).trimmed();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == QLatin1String("pairing")) {
            if (value == QLatin1String("ok"))
                script.pairing = Pairing::ok;
            else if (value == QLatin1String("failed"))
                script.pairing = Pairing::failed;
            else if (value == QLatin1String("silent"))
                script.pairing = Pairing::silent;
            else
                return std::nullopt;
        } else if (key == QLatin1String("purchase")) {
            if (value == QLatin1String("approved"))
                script.purchase = Purchase::approved;
            else if (value == QLatin1String("declined"))
                script.purchase = Purchase::declined;
            else if (value == QLatin1String("error"))
                script.purchase = Purchase::error;
            else if (value == QLatin1String("silent"))
                script.purchase = Purchase::silent;
            else
                return std::nullopt;
        } else if (key == QLatin1String("delayMs")) {
            const std::optional<int> n = boundedNumber(value, kMaxDelayMs);
            if (!n)
                return std::nullopt;
            script.delayMs = *n;
        } else if (key == QLatin1String("surcharge")) {
            const std::optional<int> n = boundedNumber(value, kMaxSurchargeCents);
            if (!n)
                return std::nullopt;
            script.surchargeCents = *n;
        } else {
            return std::nullopt;
        }
    }
    return script;
}

} // namespace timapisim
