/*
 * Holds the enumerations shared by the transports and converts them to and from text. Each
 * enumeration has an EnumNames specialisation whose array is indexed by the enumerator's value, so
 * enumName is an array lookup and enumFromName a linear search. The enumerators must keep their
 * default numbering from 0, and both lists must change together and in the same order.
 */
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace payspi {

enum class SpiStatus { UNPAIRED, PAIRED_CONNECTING, PAIRED_CONNECTED };
enum class SpiTransactionType {
    PURCHASE,
    REFUND,
    CASHOUT_ONLY,
    MOTO,
    SETTLE,
    SETTLEMENT_ENQUIRY,
    GET_LAST_TRANSACTION,
    PREAUTH,
    ACCOUNT_VERIFY
};
enum class SpiMethodCallEvents { statusChanged, pairingFlowStateChanged, txFlowStateChanged, secretsChanged };
enum class TerminalModel { VX690, E355, T650P };
enum class PbStatus { connected, disconnected, error };
enum class PbLogType { info, receiveData, transmitData, error };

// The text form of each enumeration value is its name exactly as declared.
template<typename E>
struct EnumNames;

// The array takes its size from the arguments, so a forgotten name is not noticed at compile time.
#define PAYSPI_ENUM_NAMES(E, ...)                                                                            \
    template<>                                                                                               \
    struct EnumNames<E> {                                                                                    \
        static constexpr auto names = std::to_array<const char *>({__VA_ARGS__});                            \
    };

PAYSPI_ENUM_NAMES(SpiStatus, "UNPAIRED", "PAIRED_CONNECTING", "PAIRED_CONNECTED")
PAYSPI_ENUM_NAMES(SpiTransactionType, "PURCHASE", "REFUND", "CASHOUT_ONLY", "MOTO", "SETTLE",
                  "SETTLEMENT_ENQUIRY", "GET_LAST_TRANSACTION", "PREAUTH", "ACCOUNT_VERIFY")
PAYSPI_ENUM_NAMES(SpiMethodCallEvents, "statusChanged", "pairingFlowStateChanged", "txFlowStateChanged",
                  "secretsChanged")
PAYSPI_ENUM_NAMES(TerminalModel, "VX690", "E355", "T650P")
PAYSPI_ENUM_NAMES(PbStatus, "connected", "disconnected", "error")
PAYSPI_ENUM_NAMES(PbLogType, "info", "receiveData", "transmitData", "error")
#undef PAYSPI_ENUM_NAMES

template<typename E>
QString enumName(E value) {
    // MOTO has the value 3 and gives names[3], "MOTO". A value past the array makes at() throw
    // std::out_of_range.
    return QString::fromLatin1(EnumNames<E>::names.at(static_cast<size_t>(value)));
}

// Matches ignoring letter case; absent when nothing matches.
template<typename E>
std::optional<E> enumFromName(const QString &name) {
    // For TerminalModel, "e355" matches names[1] and returns E355; an empty text matches nothing.
    const auto &names = EnumNames<E>::names;
    for (size_t i = 0; i < names.size(); ++i) {
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

} // namespace payspi
