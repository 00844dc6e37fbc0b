#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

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
