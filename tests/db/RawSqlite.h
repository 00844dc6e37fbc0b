#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <QString>
#include <QStringList>

// A second, plain connection to a test database file: builds old files and inspects what the
// kiosk wrote without going through the code under test.
class RawSqlite {
public:
    explicit RawSqlite(const QString &path)
        : m_db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {}

    void exec(const QString &sql) { m_db.exec(sql.toStdString()); }
    qint64 integer(const QString &sql) { return m_db.execAndGet(sql.toStdString()).getInt64(); }
    QString text(const QString &sql) {
        SQLite::Statement st(m_db, sql.toStdString());
        if (!st.executeStep() || st.getColumn(0).isNull())
            return QStringLiteral("<null>");
        return QString::fromUtf8(st.getColumn(0).getText());
    }
    // Each row's columns joined by "|", NULL as "<null>".
    QStringList rows(const QString &sql) {
        SQLite::Statement st(m_db, sql.toStdString());
        QStringList out;
        while (st.executeStep()) {
            QStringList cells;
            for (int i = 0; i < st.getColumnCount(); ++i) {
                const SQLite::Column c = st.getColumn(i);
                cells << (c.isNull() ? QStringLiteral("<null>") : QString::fromUtf8(c.getText()));
            }
            out << cells.join(u'|');
        }
        return out;
    }
    QStringList tables() {
        return rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    }
    SQLite::Database &db() { return m_db; }

private:
    SQLite::Database m_db;
};
