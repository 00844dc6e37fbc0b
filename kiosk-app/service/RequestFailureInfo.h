#pragma once

#include <QHashFunctions>
#include <QString>

// What went wrong with one backend request that got an answer: the status code, the message the
// kiosk showed and when it happened (local time, ISO-8601).
struct RequestFailureInfo {
    QString errorCode;
    QString errorMessage;
    QString dateTime;

    bool operator==(const RequestFailureInfo &) const = default;
    [[nodiscard]] QString toString() const;
};

inline size_t qHash(const RequestFailureInfo &info, size_t seed = 0) {
    return qHash(info.errorCode, seed) ^ qHash(info.errorMessage, seed) ^ qHash(info.dateTime, seed);
}
