/*
 * Answers state queries from public fields and applies both mutations straight to them, so a test
 * arranges its input and reads the results on one object.
 */
#pragma once

#include "states/OrderingAppState.h"

#include <QList>

// The application state as the ordering flow reads it, as plain fields a test sets.
class FakeOrderingAppState : public OrderingAppState {
public:
    [[nodiscard]] const Setting &setting() const override { return settings; }
    // The pointer refers into the optional itself, so resetting `store` invalidates pointers
    // handed out earlier; an empty optional reads as null.
    [[nodiscard]] const StoreDetail *storeDetail() const override { return store ? &*store : nullptr; }
    [[nodiscard]] int orderNumber() const override { return number; }
    void addOrderNumber() override { ++number; }
    // Assigning a table and then nullopt leaves settings.table empty but two entries in
    // assignedTables, so clearing a table is recorded too.
    void assignTable(const std::optional<StoreTable> &table) override {
        settings.table = table;
        assignedTables.append(table);
    }
    [[nodiscard]] bool shouldUseSocketMode() const override { return socketMode; }
    [[nodiscard]] bool autoPrintReceipt() const override { return autoPrint; }
    [[nodiscard]] std::optional<AssemblyPaySurcharge> assemblyPaySurcharge() const override {
        return cardSurcharge;
    }
    [[nodiscard]] std::optional<AnzPosSurcharge> anzPosSurcharge() const override { return anzSurcharge; }

    Setting settings;
    std::optional<StoreDetail> store;
    int number = 1;
    bool socketMode = false;
    bool autoPrint = true;
    std::optional<AssemblyPaySurcharge> cardSurcharge;
    std::optional<AnzPosSurcharge> anzSurcharge;
    QList<std::optional<StoreTable>> assignedTables;
};
