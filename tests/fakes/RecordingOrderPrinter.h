#pragma once

#include "states/OrderPrinter.h"

#include <QStringList>

#include <memory>
#include <stdexcept>

// Records what a completed order prints ("receipt <uuid>", "kitchen <uuid>", "labels <uuid>") in
// a log shared by every printer the factory makes; `failOn` makes that document throw.
class RecordingOrderPrinter : public OrderPrinter {
public:
    struct Log {
        QStringList printed;
        QString failOn; // "receipt", "kitchen" or "labels"
    };

    explicit RecordingOrderPrinter(std::shared_ptr<Log> log)
        : m_log(std::move(log)) {}

    static OrderPrinterFactory factory(std::shared_ptr<Log> log) {
        return [log] {
            return std::make_unique<RecordingOrderPrinter>(log);
        };
    }

    QCoro::Task<> printPaymentReceipt(QString) override { return record(QStringLiteral("terminal"), {}); }
    QCoro::Task<> printOrder(Order order) override { return record(QStringLiteral("receipt"), order.uuid); }
    QCoro::Task<> printKitchenOrder(Order order) override {
        return record(QStringLiteral("kitchen"), order.uuid);
    }
    QCoro::Task<> printOrderLabel(Order order) override {
        return record(QStringLiteral("labels"), order.uuid);
    }

private:
    QCoro::Task<> record(QString what, QString uuid) {
        if (m_log->failOn == what)
            throw std::runtime_error("printer jammed");
        m_log->printed << what + u' ' + uuid;
        co_return;
    }

    std::shared_ptr<Log> m_log;
};
