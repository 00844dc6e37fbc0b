/*
 * Turns the cart's optional peers into references, throwing std::logic_error for a missing one, so
 * callers need no null checks of their own.
 */
#include "CartContext.h"

#include "OrderingAppState.h"

#include <stdexcept>

OrderingAppState &CartContext::appState() const {
    if (!peers.appState)
        throw std::logic_error("the cart has no application state");
    return *peers.appState;
}

AppDatabase &CartContext::database() const {
    // An unset lookup and one that returns null end in the same exception; the lookup runs at each
    // call and its result is not kept here.
    AppDatabase *db = peers.database ? peers.database() : nullptr;
    if (!db)
        throw std::logic_error("the cart has no database");
    return *db;
}

Services &CartContext::services() const {
    if (!peers.services)
        throw std::logic_error("the cart has no backend client");
    return *peers.services;
}

QString CartContext::storeId() const {
    const StoreDetail *store = appState().storeDetail();
    if (!store)
        throw std::logic_error("the store profile has not loaded");
    return store->id;
}

bool CartContext::offline() const {
    return appState().setting().offlineMode;
}
