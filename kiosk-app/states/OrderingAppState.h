#pragma once

#include "models/AnzPosStoreConfig.h"
#include "models/Setting.h"
#include "models/StoreConfig.h"
#include "models/StoreDetail.h"
#include "models/StoreTable.h"

#include <optional>

// The part of the application state the ordering flow reads and changes: the settings, the loaded
// store, the offline order counter, the station mode, automatic printing and the card surcharge
// rows of the payment-method options. The application state implements it; tests give a fake.
class OrderingAppState {
public:
    virtual ~OrderingAppState() = default;

    [[nodiscard]] virtual const Setting &setting() const = 0;
    // The loaded store profile; nullptr before it has loaded.
    [[nodiscard]] virtual const StoreDetail *storeDetail() const = 0;
    // The local order number of the next offline order.
    [[nodiscard]] virtual int orderNumber() const = 0;
    virtual void addOrderNumber() = 0;
    // Stores the table in the settings and persists them.
    virtual void assignTable(const std::optional<StoreTable> &table) = 0;
    // Orders go to the point-of-sale station rather than the backend.
    [[nodiscard]] virtual bool shouldUseSocketMode() const = 0;
    [[nodiscard]] virtual bool autoPrintReceipt() const = 0;
    // The surcharge row of the ASSEMBLYPAYMENT option, and of the ANZPOS option.
    [[nodiscard]] virtual std::optional<AssemblyPaySurcharge> assemblyPaySurcharge() const = 0;
    [[nodiscard]] virtual std::optional<AnzPosSurcharge> anzPosSurcharge() const = 0;
};
