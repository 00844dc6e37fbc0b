#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace testsupport {

// A signal for a test's coroutine to wait on. Qt's own signals carry a private tag argument that
// QCoro's queued signal awaiter binds to a null reference, which the sanitizers rightly refuse.
class Gate : public QObject {
    Q_OBJECT

public:
    void open() { emit opened(); }

signals:
    void opened();
};

// Collects warnings (QML ones included) while alive; a test asserts the list is empty.
class WarningCollector {
public:
    WarningCollector();
    ~WarningCollector();
    WarningCollector(const WarningCollector &) = delete;
    WarningCollector &operator=(const WarningCollector &) = delete;

    [[nodiscard]] QStringList warnings() const;
    void clear();
};

// A temporary folder that exists for the life of the object.
QString makeTempDir();

} // namespace testsupport
