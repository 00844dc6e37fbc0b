/*
 * Lets the ordering flow work on AppState through the OrderingAppState interface. Calls are passed
 * straight on, and the adapter converts only where the two sides differ in type or in how they
 * report a missing value.
 */
#include "OrderingAppStateAdapter.h"

#include "AppState.h"

#include <stdexcept>

const Setting &OrderingAppStateAdapter::setting() const {
    return m_state.setting();
}

const StoreDetail *OrderingAppStateAdapter::storeDetail() const {
    const std::optional<StoreDetail> &store = m_state.storeDetail();
    // Points into the state's own optional, so use it at once rather than keep it across a store
    // reload.
    return store ? &*store : nullptr;
}

int OrderingAppStateAdapter::orderNumber() const {
    return int(m_state.orderNumber());
}

void OrderingAppStateAdapter::addOrderNumber() {
    m_state.addOrderNumber();
}

void OrderingAppStateAdapter::assignTable(const std::optional<StoreTable> &table) {
    m_state.assignTable(table);
}

bool OrderingAppStateAdapter::shouldUseSocketMode() const {
    return m_state.shouldUseSocketMode();
}

bool OrderingAppStateAdapter::autoPrintReceipt() const {
    return m_state.autoPrintReceipt();
}

std::optional<AssemblyPaySurcharge> OrderingAppStateAdapter::assemblyPaySurcharge() const {
    try {
        // An option that is not there arrives as out_of_range and becomes an empty surcharge, so
        // callers need no try block.
        return m_state.getPaymentMethodOption(PaymentMethod::ASSEMBLYPAYMENT).surcharge;
    } catch (const std::out_of_range &) {
        return std::nullopt;
    }
}

std::optional<AnzPosSurcharge> OrderingAppStateAdapter::anzPosSurcharge() const {
    try {
        return m_state.getPaymentMethodOption(PaymentMethod::ANZPOS).anzSurcharge;
    } catch (const std::out_of_range &) {
        return std::nullopt;
    }
}
