/*
 * Routes the application's messages to one Qt logging category and sets their format and
 * release-build filter.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcApp, "vornex.app")

void Logging::Logger::i(const QString &message) const {
    qCInfo(lcApp).noquote() << message;
}

void Logging::Logger::e(const QString &message) const {
    // Errors go out at warning level, so they print as W and pass the release filter.
    qCWarning(lcApp).noquote() << message;
}

void Logging::install() {
    qSetMessagePattern(
        QStringLiteral("%{time yyyy-MM-dd HH:mm:ss.zzz} %{if-debug}D%{endif}%{if-info}I%{endif}"
                       "%{if-warning}W%{endif}%{if-critical}E%{endif}%{if-fatal}F%{endif} "
                       "%{category}: %{message}"));
#ifdef NDEBUG
    QLoggingCategory::setFilterRules(QStringLiteral("vornex.*.debug=false\nvornex.*.info=false"));
#endif
}
