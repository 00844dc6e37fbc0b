#pragma once

#include <QByteArray>

// The four methods the backend understands. An enumeration, so an unknown method cannot be asked for.
enum class HttpMethod { Post, Get, Put, Delete };

[[nodiscard]] inline QByteArray httpMethodName(HttpMethod method) {
    switch (method) {
    case HttpMethod::Post:
        return QByteArrayLiteral("POST");
    case HttpMethod::Get:
        return QByteArrayLiteral("GET");
    case HttpMethod::Put:
        return QByteArrayLiteral("PUT");
    case HttpMethod::Delete:
        return QByteArrayLiteral("DELETE");
    }
    return {};
}
