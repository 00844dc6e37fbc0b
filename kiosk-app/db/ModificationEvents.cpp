/*
 * Declares the columns of the event table and converts its rows to ModificationEventDB records,
 * translating column names such as order_id to members such as orderId.
 */
#include "db/ModificationEvents.h"

#include "db/RowReader.h"

using namespace Qt::StringLiterals;
using K = ColumnKind;

// Both uuid and order_id must be exactly 36 units long. The Bool column need_sync is stored as
// INTEGER NOT NULL with a CHECK that admits only 0 and 1.
ModificationEvents::ModificationEvents()
    : TableInfo(u"modification_events"_s,
                {
                    {u"uuid"_s, K::Text, false, 36, 36},
                    {u"device"_s, K::Text, true},
                    {u"order_id"_s, K::Text, false, 36, 36},
                    {u"created_at"_s, K::DateTime},
                    {u"operator"_s, K::Text, true},
                    {u"modified_items"_s, K::Text, true},
                    {u"need_sync"_s, K::Bool},
                },
                u"uuid"_s) {}

ModificationEventDB ModificationEvents::map(const SQLite::Statement &row, const QString &prefix) const {
    const RowReader r(row, actualTableName(), prefix);
    ModificationEventDB e;
    e.uuid = r.text("uuid");
    e.device = r.textOrNull("device");
    e.orderId = r.text("order_id");
    e.createdAt = r.dateTime("created_at");
    e.operator_ = r.textOrNull("operator");
    e.modifiedItems = r.textOrNull("modified_items");
    e.needSync = r.boolean("need_sync");
    return e;
}
