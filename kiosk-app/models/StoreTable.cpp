/*
 * Converts a table between JSON and StoreTable, and gives the shorter form used in orders. The
 * keys written by toJson are the ones fromJson requires, so a written table can be read back;
 * change a key in both or neither.
 */
#include "models/StoreTable.h"

// None of the seven keys has a fallback here; the defaults in the struct serve only tables built
// without JSON.
StoreTable StoreTable::fromJson(const JsonReader &r) {
    StoreTable t;
    t.id = r.string(QStringLiteral("id"));
    t.code = r.string(QStringLiteral("code"));
    t.capacity = r.truncated<int>(QStringLiteral("capacity"));
    t.active = r.boolean(QStringLiteral("active"));
    t.sortOrder = r.truncated<int>(QStringLiteral("sortOrder"));
    t.deleted = r.boolean(QStringLiteral("deleted"));
    t.validationCode = r.string(QStringLiteral("validationCode"));
    return t;
}

OrderedJson StoreTable::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("code"), code);
    o.insert(QStringLiteral("capacity"), capacity);
    o.insert(QStringLiteral("active"), active);
    o.insert(QStringLiteral("sortOrder"), sortOrder);
    o.insert(QStringLiteral("deleted"), deleted);
    o.insert(QStringLiteral("validationCode"), validationCode);
    return o;
}

// The id and validation code go out under other key names than in toJson, so fromJson cannot read
// this form.
OrderedJson StoreTable::toJsonforOrder() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("tableId"), id);
    o.insert(QStringLiteral("tableValidationCode"), validationCode);
    return o;
}
