#include "utils/json/JsonReader.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace {
// 2^63: the first double above the range of qint64.
constexpr double kInt64Limit = 9223372036854775808.0;
} // namespace

JsonReadError::JsonReadError(const QString &path, const QString &reason)
    : std::runtime_error(
          ((path.isEmpty() ? QStringLiteral("(root)") : path) + QStringLiteral(": ") + reason).toStdString())
    , m_path(path)
    , m_reason(reason) {}

JsonReader::JsonReader(const QJsonValue &value, QString path)
    : m_node(rootNode(path)) {
    if (!value.isObject())
        throw JsonReadError(path, QStringLiteral("expected object, got ") + typeName(value));
    m_object = value.toObject();
}

JsonReader::JsonReader(QJsonObject object, QString path)
    : m_object(std::move(object))
    , m_node(rootNode(path)) {}

std::shared_ptr<const JsonReader::PathNode> JsonReader::rootNode(const QString &path) {
    if (path.isEmpty())
        return nullptr;
    return std::make_shared<const PathNode>(PathNode{nullptr, path, -1});
}

QString JsonReader::path() const {
    QList<const PathNode *> steps;
    for (const PathNode *n = m_node.get(); n; n = n->parent.get())
        steps.prepend(n);
    QString out;
    for (const PathNode *n : std::as_const(steps)) {
        if (n->index >= 0)
            out += u'[' + QString::number(n->index) + u']';
        else
            out += (out.isEmpty() ? QString() : QStringLiteral(".")) + n->key;
    }
    return out;
}

JsonReader JsonReader::withObject(QJsonObject object) const {
    JsonReader r(m_node);
    r.m_object = std::move(object);
    return r;
}

JsonReader JsonReader::parse(const QByteArray &text, const QString &path) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonReadError(path, QStringLiteral("not JSON: ") + error.errorString());
    if (!doc.isObject())
        throw JsonReadError(path, QStringLiteral("expected object"));
    return JsonReader(doc.object(), path);
}

QString JsonReader::pathOf(const QString &key) const {
    const QString base = path();
    return base.isEmpty() ? key : base + u'.' + key;
}

bool JsonReader::has(const QString &key) const {
    return !isAbsent(m_object.value(key));
}

QString JsonReader::typeName(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("boolean");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

void JsonReader::fail(const QString &key, const QString &reason) const {
    throw JsonReadError(pathOf(key), reason);
}

void JsonReader::failType(const QString &key, const QString &expected, const QJsonValue &got) const {
    failTypeAt(pathOf(key), expected, got);
}

void JsonReader::failTypeAt(const QString &path, const QString &expected, const QJsonValue &got) {
    if (got.isUndefined())
        throw JsonReadError(path, QStringLiteral("missing (expected %1)").arg(expected));
    throw JsonReadError(path, QStringLiteral("expected %1, got %2").arg(expected, typeName(got)));
}

QString JsonReader::elementPath(const QString &arrayPath, qsizetype index) {
    return arrayPath + u'[' + QString::number(index) + u']';
}

QJsonValue JsonReader::requireValue(const QString &key) const {
    return m_object.value(key);
}

std::optional<qint64> JsonReader::toInt64(const QJsonValue &v, bool truncate) {
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return std::nullopt;
    const double whole = std::trunc(d);
    if (whole != d && !truncate)
        return std::nullopt;
    if (whole < -kInt64Limit || whole >= kInt64Limit)
        return std::nullopt;
    // An integer literal keeps all 64 bits in QJsonValue; a double gives its (whole) value.
    return v.toInteger(static_cast<qint64>(whole));
}

QString JsonReader::string(const QString &key) const {
    const QJsonValue v = m_object.value(key);
    if (!v.isString())
        failType(key, QStringLiteral("string"), v);
    return v.toString();
}

std::optional<QString> JsonReader::optString(const QString &key) const {
    const QJsonValue v = m_object.value(key);
    if (v.isString())
        return v.toString();
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    failType(key, QStringLiteral("string"), v);
}

bool JsonReader::boolean(const QString &key) const {
    const QJsonValue v = m_object.value(key);
    if (!v.isBool())
        failType(key, QStringLiteral("boolean"), v);
    return v.toBool();
}

std::optional<bool> JsonReader::optBoolean(const QString &key) const {
    const QJsonValue v = m_object.value(key);
    if (v.isBool())
        return v.toBool();
    if (isAbsent(v))
        return std::nullopt;
    failType(key, QStringLiteral("boolean"), v);
}

double JsonReader::number(const QString &key) const {
    const QJsonValue v = m_object.value(key);
    if (!v.isDouble())
        failType(key, QStringLiteral("number"), v);
    const double d = v.toDouble();
    if (!std::isfinite(d))
        fail(key, QStringLiteral("number is not finite"));
    return d;
}

std::optional<double> JsonReader::optNumber(const QString &key) const {
    if (!has(key))
        return std::nullopt;
    return number(key);
}

JsonReader JsonReader::child(const QString &key) const {
    const QJsonValue v = m_object.value(key);
    if (!v.isObject())
        failType(key, QStringLiteral("object"), v);
    JsonReader r(std::make_shared<const PathNode>(PathNode{m_node, key, -1}));
    r.m_object = v.toObject();
    return r;
}

std::optional<JsonReader> JsonReader::optChild(const QString &key) const {
    const QJsonValue v = m_object.value(key);
    if (isAbsent(v))
        return std::nullopt;
    if (!v.isObject())
        failType(key, QStringLiteral("object"), v);
    JsonReader r(std::make_shared<const PathNode>(PathNode{m_node, key, -1}));
    r.m_object = v.toObject();
    return r;
}

QJsonArray JsonReader::array(const QString &key) const {
    const QJsonValue v = m_object.value(key);
    if (!v.isArray())
        failType(key, QStringLiteral("array"), v);
    return v.toArray();
}

std::optional<QJsonArray> JsonReader::optArray(const QString &key) const {
    const QJsonValue v = m_object.value(key);
    if (v.isArray())
        return v.toArray();
    if (isAbsent(v))
        return std::nullopt;
    failType(key, QStringLiteral("array"), v);
}

QStringList JsonReader::stringList(const QString &key) const {
    const QJsonArray a = array(key);
    QStringList out;
    out.reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!a.at(i).isString())
            failTypeAt(elementPath(pathOf(key), i), QStringLiteral("string"), a.at(i));
        out << a.at(i).toString();
    }
    return out;
}

std::optional<QStringList> JsonReader::optStringList(const QString &key) const {
    if (!has(key))
        return std::nullopt;
    return stringList(key);
}
