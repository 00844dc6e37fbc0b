#pragma once

#include "DemoOrderBook.h"
#include "DemoRestaurant.h"
#include "FakeBackend.h"

#include <QString>

#include <memory>

// The backend of the demo restaurant on 127.0.0.1: sign-in, store list, profile, menus, adverts,
// orders, transactions and their callbacks, Windcave polling, order pages, token check, staff call
// and the offline-sync endpoints, plus the restaurant's images. Every call but sign-in and the
// images needs the account's access token, as the real backend does (else 403).
class DemoBackend {
public:
    DemoBackend(QString dataFile, QString imagesDir);
    ~DemoBackend();

    // Listens (port 0: an ephemeral one) and loads the restaurant; throws DemoRestaurant::LoadError.
    bool start(quint16 port = 0);
    [[nodiscard]] QString baseUrl() const { return m_server.baseUrl(); }
    [[nodiscard]] const DemoRestaurant &restaurant() const { return *m_restaurant; }
    [[nodiscard]] DemoOrderBook &orders() { return *m_orders; }
    [[nodiscard]] FakeBackend &server() { return m_server; }

    // Takes the backend off the network (open connections dropped, new ones refused) and back on
    // at the same port, as a restaurant's internet line going down and up.
    void takeDown();
    [[nodiscard]] bool bringUp();
    // Every request the account's routes take, one "METHOD path body" line each, appended to a file.
    void setRequestLog(QString path) { m_requestLog = std::move(path); }

private:
    void addRoutes();
    [[nodiscard]] bool authorised(const RecordedRequest &r) const;
    FakeReply image(const QString &name) const;
    void logRequest(const RecordedRequest &r) const;

    QString m_dataFile;
    QString m_imagesDir;
    QString m_requestLog;
    FakeBackend m_server;
    std::unique_ptr<DemoRestaurant> m_restaurant;
    std::unique_ptr<DemoOrderBook> m_orders;
};
