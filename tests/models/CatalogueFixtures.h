/*
 * Supplies JSON texts for an option value, an option and two products, built by nesting the
 * smaller in the larger, plus a parser for them. Tests compare written output with these bytes, so
 * key order, nulls and spacing all matter.
 */
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

// Catalogue-form texts written in the writer's key order, so a read and a write give them back.
namespace fixtures {

inline const QByteArray kOptionValue =
    R"({"name":"Large","abbreviation":"L","description":"Big","min":null,"max":2,"price":150,"sortOrder":1,)"
    R"("value":"large","translations":[{"description":null,"name":"大","languageId":"zh","languageCode":"ZH_CN"}],)"
    R"("stock":null,"imgUrl":"http://img/l.png"})";

// Embeds kOptionValue, so it must stay below it to be initialised after it.
inline const QByteArray kOption = R"({"name":"Size","abbreviation":"S","description":null,"min":1,"max":1,)"
                                  R"("sortOrder":0,"code":"size","optionValues":[)" +
                                  kOptionValue + R"(],"translations":[]})";

// The window's start has no seconds and its end has them, so a round trip shows that each time
// comes back as written.
inline const QByteArray kProduct =
    R"({"id":"p1","name":"Noodle","imgUrl":"http://img/p1.png","description":"Hot","abbreviation":"ND",)"
    R"("barcode":"123","stock":5,"price":900,"originalPrice":1000,"sortOrder":2,)"
    R"("printZone":{"uuid":"z1","name":"Kitchen"},)"
    R"("config":{"acceptDelivery":null,"acceptDineIn":"AVAILABLE","acceptTakeaway":"AVAILABLE",)"
    R"("dynamicPrice":false,"measureType":"UNIT"},"options":[)" +
    kOption +
    R"(],"translations":[{"description":"热","name":"面","languageId":"zh","languageCode":"ZH_CN"}],)"
    R"("type":"OPTIONAL","availableTimes":[{"daysOfWeek":[1,2,3],"start":"11:30","end":"14:00:00"}],)"
    R"("status":"ACTIVE","gstOption":"INCLUDE","categoryId":"c1","menuCategoryId":"mc1",)"
    R"("productMenuTags":["t1"],"menus":["m1"]})";

// The same product with every optional key null.
inline const QByteArray kBareProduct =
    R"({"id":"p2","name":"Rice","imgUrl":null,"description":null,"abbreviation":null,"barcode":null,)"
    R"("stock":null,"price":300,"originalPrice":null,"sortOrder":null,"printZone":null,)"
    R"("config":{"acceptDelivery":null,"acceptDineIn":null,"acceptTakeaway":null,"dynamicPrice":null,)"
    R"("measureType":null},"options":[],"translations":[],"type":"BASIC","availableTimes":[],"status":null,)"
    R"("gstOption":null,"categoryId":null,"menuCategoryId":null,"productMenuTags":null,"menus":null})";

// Text that does not parse gives an empty object, not an error. QJsonObject sorts its keys, so the
// order seen in a round trip comes from the writer and not from this input.
inline QJsonObject object(const QByteArray &text) {
    return QJsonDocument::fromJson(text).object();
}

} // namespace fixtures
