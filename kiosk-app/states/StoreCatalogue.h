#pragma once

#include "models/StoreDetail.h"
#include "utils/json/OrderedJson.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class AppState;

// The store and its menus as the application state holds them: loaded from the backend step by
// step, or replaced whole by a station's menu snapshot.
class StoreCatalogue {
public:
    explicit StoreCatalogue(AppState &app)
        : m_app(app) {}

    // See the AppState operations of the same names.
    QCoro::Task<> fetchStoreDetail(QString storeId, bool hideLoading);
    QCoro::Task<> fetchMenus();
    QCoro::Task<> searchCurrentMenuCategory();
    QCoro::Task<> applySocketMenuSnapshot(QJsonObject payload);
    static QJsonObject normalizeStoreJson(QJsonObject store, const std::optional<StoreDetail> &held);
    static QJsonArray normalizeAdRecords(const QJsonValue &ads);
    static OrderedJson defaultStoreConfig();

private:
    AppState &m_app;
};
