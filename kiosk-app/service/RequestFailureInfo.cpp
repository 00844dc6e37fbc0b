/*
 * Renders a failure as one line of text; the three values are filled in together, so a "%2" inside
 * a message stays as it is.
 */
#include "RequestFailureInfo.h"

QString RequestFailureInfo::toString() const {
    return QStringLiteral("RequestFailureInfo{errorCode: %1, errorMessage: %2, dateTime: %3}")
        .arg(errorCode, errorMessage, dateTime);
}
