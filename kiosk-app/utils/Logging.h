#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

// The application's one logger. Development builds pass every level; release builds keep
// warnings and errors only, so names, phones and payment bodies never reach a production log.
class Logging {
public:
    class Logger {
    public:
        void i(const QString &message) const;
        void e(const QString &message) const;
    };

    Logging() = default;
    [[nodiscard]] const Logger &logger() const { return m_logger; }

    // Installs the level filter and the one-line format; called once at start.
    static void install();

private:
    Logger m_logger;
};
