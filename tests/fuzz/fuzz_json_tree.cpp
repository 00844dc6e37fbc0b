#include "FuzzCheck.h"
#include "FuzzQt.h"

#include "utils/json/JsonTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    silenceQtMessages();
    return 0;
}

// The kiosk's parser and Qt's agree on every text: both refuse it, or both give the same value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    QJsonParseError error{};
    const QJsonDocument qt = QJsonDocument::fromJson(text, &error);
    const auto tree = JsonTree::parse(text, nullptr);
    FUZZ_CHECK(bool(tree) == (error.error == QJsonParseError::NoError));
    if (!tree)
        return 0;
    const QJsonValue mine = tree->toJsonValue(JsonTree::root());
    FUZZ_CHECK(mine == (qt.isObject() ? QJsonValue(qt.object()) : QJsonValue(qt.array())));
    return 0;
}
