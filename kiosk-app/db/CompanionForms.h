#pragma once

#include "db/FieldText.h"
#include "db/SqlValue.h"
#include "db/Value.h"

#include <QList>
#include <QString>

// Shared mechanics of the value sets: each lists its entries through visit(column, field, entry).
namespace companionforms {

class ColumnsBuilder {
public:
    template<typename T>
    void operator()(const char *column, const char *, const Value<T> &entry) {
        if (entry.present())
            m_columns.append({QString::fromLatin1(column), sqlvalue::encode(entry.value())});
    }
    [[nodiscard]] const QList<ColumnValue> &result() const { return m_columns; }

private:
    QList<ColumnValue> m_columns;
};

class TextBuilder {
public:
    template<typename T>
    void operator()(const char *, const char *field, const Value<T> &entry) {
        m_fields(field, entry);
    }
    fieldtext::TextBuilder m_fields;
};

} // namespace companionforms

// The present columns of a value set, in column order, in their stored form.
template<typename Companion>
QList<ColumnValue> companionColumns(const Companion &c) {
    companionforms::ColumnsBuilder b;
    c.visit(b);
    return b.result();
}

// "Name(field: value or absent, ..., rowid: ...)".
template<typename Companion>
QString companionText(const Companion &c, const char *name) {
    companionforms::TextBuilder b;
    c.visit(b);
    b.m_fields("rowid", c.rowid);
    return b.m_fields.result(name);
}
