/*
 * Reads and writes changes to an order's lines, which come in two forms. Backend events go from
 * ModificationEvent::fromJson through ModifiedItem::fromApiJson to OrderItem::fromApiJson, while
 * stored lines go through ModifiedItem::fromJson to OrderItem::fromJson. Both paths read the
 * action in the same way.
 */
#include "models/ModificationEvent.h"

#include "models/JsonForms.h"

namespace {
ModifiedAction readAction(const JsonReader &r) {
    return r.enumeration<ModifiedAction>(QStringLiteral("action"), Qt::CaseInsensitive);
}
} // namespace

ModifiedItem ModifiedItem::fromApiJson(const JsonReader &r) {
    return ModifiedItem{readAction(r), r.list(QStringLiteral("items"), &OrderItem::fromApiJson)};
}

ModifiedItem ModifiedItem::fromJson(const JsonReader &r) {
    return ModifiedItem{readAction(r), r.list(QStringLiteral("items"), &OrderItem::fromJson)};
}

OrderedJson ModifiedItem::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("action"), enumName(action));
    o.insert(QStringLiteral("items"), jsonforms::listJson(items, &OrderItem::toJson));
    return o;
}

// Takes the backend's keys, which differ from those toJson writes: "id" becomes uuid, "created" in
// milliseconds becomes "createdAt" as local ISO text, and "itemsMeta" becomes "modifiedItems". The
// output of toJson is therefore no input for this method. operatorName and orderId stay unset.
ModificationEvent ModificationEvent::fromJson(const JsonReader &r) {
    ModificationEvent e;
    e.uuid = r.optString(QStringLiteral("id"));
    e.device = r.optString(QStringLiteral("device"));
    e.createdAt = jsonforms::dateTimeFromMs(r, QStringLiteral("created"));
    e.modifiedItems = r.list(QStringLiteral("itemsMeta"), &ModifiedItem::fromApiJson);
    e.needSync = false;
    return e;
}

OrderedJson ModificationEvent::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("uuid"), uuid);
    o.insert(QStringLiteral("device"), device);
    o.insert(QStringLiteral("createdAt"), jsonforms::isoLocal(createdAt));
    o.insert(QStringLiteral("operator"), operatorName);
    o.insert(QStringLiteral("orderId"), orderId);
    o.insert(QStringLiteral("modifiedItems"), jsonforms::listJson(modifiedItems, &ModifiedItem::toJson));
    o.insert(QStringLiteral("needSync"), needSync);
    return o;
}
