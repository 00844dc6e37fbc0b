/*
 * Gives typed reads of one JSON object, held either as a Qt object or as a node of a parsed tree
 * shared with the readers of nested objects. A read finds its value with slot(), classifies it
 * with kind(), then converts it or throws a JsonReadError that carries the key path. m_tree
 * decides the form: when it is set, m_at names the node and m_object is just a cache filled by
 * object(). A reader's position is a chain of PathNodes that nested readers extend, and path()
 * turns it into text.
 */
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
    // The path is still intact here because rootNode() took it by reference. An array or a scalar
    // is refused now, before a read could treat it as an empty object.
    if (!value.isObject())
        throw JsonReadError(path, QStringLiteral("expected object, got ") + typeName(value));
    m_object = value.toObject();
}

JsonReader::JsonReader(QJsonObject object, QString path)
    : m_object(std::move(object))
    , m_node(rootNode(path)) {}

// An unnamed root has no node at all, so a null chain gives an empty path and the keys below it
// start without a leading point.
std::shared_ptr<const JsonReader::PathNode> JsonReader::rootNode(const QString &path) {
    if (path.isEmpty())
        return nullptr;
    return std::make_shared<const PathNode>(PathNode{nullptr, path, -1});
}

QString JsonReader::path() const {
    // The chain runs from this reader up to the root, so prepending puts the root first. The steps
    // items, index 2 and price come out as "items[2].price": an index is bracketed, and a key gets
    // a point unless it opens the path.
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

// The new reader has no tree, so its reads go to the given object, while its errors still name the
// place where this reader stands.
JsonReader JsonReader::withObject(QJsonObject object) const {
    JsonReader r(m_node);
    r.m_object = std::move(object);
    return r;
}

JsonReader JsonReader::parse(const QByteArray &text, const QString &path) {
    QString error;
    std::shared_ptr<const JsonTree> tree = JsonTree::parse(text, &error);
    if (!tree)
        throw JsonReadError(path, QStringLiteral("not JSON: ") + error);
    // The tree also accepts an array at the root, so the object check has to be made here.
    if (tree->type(JsonTree::root()) != JsonTree::Type::Object)
        throw JsonReadError(path, QStringLiteral("expected object"));
    JsonReader r(rootNode(path));
    r.m_tree = std::move(tree);
    r.m_at = JsonTree::root();
    r.m_objectBuilt = false;
    return r;
}

const QJsonObject &JsonReader::object() const {
    // m_objectBuilt is false only for readers with a tree, so m_tree needs no null test. The
    // conversion copies the whole subtree once, and the returned reference lasts only as long as
    // this reader.
    if (!m_objectBuilt) {
        m_object = m_tree->toJsonValue(m_at).toObject();
        m_objectBuilt = true;
    }
    return m_object;
}

QString JsonReader::pathOf(const QString &key) const {
    const QString base = path();
    return base.isEmpty() ? key : base + u'.' + key;
}

// A missing key is no error yet: it leaves npos in the tree form and Undefined in the Qt form, and
// kind() turns both into Absent.
JsonReader::Slot JsonReader::slot(const QString &key) const {
    Slot v;
    if (m_tree)
        v.at = m_tree->find(m_at, key);
    else
        v.qt = m_object.value(key);
    return v;
}

JsonReader::Kind JsonReader::kind(const Slot &v) const {
    if (m_tree) {
        if (v.at == JsonTree::npos)
            return Kind::Absent;
        switch (m_tree->type(v.at)) {
        case JsonTree::Type::Null:
            return Kind::Null;
        case JsonTree::Type::Bool:
            return Kind::Bool;
        case JsonTree::Type::Integer:
        case JsonTree::Type::Double:
            return Kind::Number;
        case JsonTree::Type::String:
            return Kind::String;
        case JsonTree::Type::Array:
            return Kind::Array;
        case JsonTree::Type::Object:
            return Kind::Object;
        }
        return Kind::Absent;
    }
    switch (v.qt.type()) {
    case QJsonValue::Null:
        return Kind::Null;
    case QJsonValue::Bool:
        return Kind::Bool;
    case QJsonValue::Double:
        return Kind::Number;
    case QJsonValue::String:
        return Kind::String;
    case QJsonValue::Array:
        return Kind::Array;
    case QJsonValue::Object:
        return Kind::Object;
    case QJsonValue::Undefined:
        break;
    }
    return Kind::Absent;
}

QString JsonReader::stringOf(const Slot &v) const {
    return m_tree ? m_tree->string(v.at) : v.qt.toString();
}

double JsonReader::doubleOf(const Slot &v) const {
    return m_tree ? m_tree->toDouble(v.at) : v.qt.toDouble();
}

QJsonValue JsonReader::jsonOf(const Slot &v) const {
    if (!m_tree)
        return v.qt;
    if (v.at == JsonTree::npos)
        return QJsonValue(QJsonValue::Undefined);
    return m_tree->toJsonValue(v.at);
}

// The array must have been checked by the caller. The count limits the loop, so an empty array
// gives an empty list and the sibling after the last element is never used.
std::vector<JsonReader::Slot> JsonReader::elements(const Slot &array) const {
    std::vector<Slot> out;
    if (m_tree) {
        const std::uint32_t n = m_tree->size(array.at);
        out.resize(n);
        std::uint32_t at = m_tree->firstChild(array.at);
        for (std::uint32_t i = 0; i < n; ++i, at = m_tree->nextSibling(at))
            out[i].at = at;
        return out;
    }
    const QJsonArray a = array.qt.toArray();
    out.reserve(size_t(a.size()));
    for (qsizetype i = 0; i < a.size(); ++i)
        out.push_back(Slot{a.at(i), JsonTree::npos});
    return out;
}

JsonReader JsonReader::readerOf(const Slot &v, std::shared_ptr<const PathNode> node) const {
    JsonReader r(std::move(node));
    if (m_tree) {
        // Sharing the tree keeps the parsed data alive for nested readers even after the root
        // reader is gone.
        r.m_tree = m_tree;
        r.m_at = v.at;
        r.m_objectBuilt = false;
    } else {
        r.m_object = v.qt.toObject();
    }
    return r;
}

bool JsonReader::has(const QString &key) const {
    return !isAbsent(kind(slot(key)));
}

// For {"a":null} this is true for "a", while has() is false.
bool JsonReader::contains(const QString &key) const {
    return kind(slot(key)) != Kind::Absent;
}

QJsonValue JsonReader::value(const QString &key) const {
    return jsonOf(slot(key));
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

QString JsonReader::kindName(Kind k) {
    switch (k) {
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Bool:
        return QStringLiteral("boolean");
    case Kind::Number:
        return QStringLiteral("number");
    case Kind::String:
        return QStringLiteral("string");
    case Kind::Array:
        return QStringLiteral("array");
    case Kind::Object:
        return QStringLiteral("object");
    case Kind::Absent:
        break;
    }
    return QStringLiteral("nothing");
}

void JsonReader::fail(const QString &key, const QString &reason) const {
    throw JsonReadError(pathOf(key), reason);
}

void JsonReader::failType(const QString &key, const QString &expected, Kind got) const {
    failTypeAt(pathOf(key), expected, got);
}

// A null is reported as "got null" and not as missing, so the message shows whether the key was
// there.
void JsonReader::failTypeAt(const QString &path, const QString &expected, Kind got) {
    if (got == Kind::Absent)
        throw JsonReadError(path, QStringLiteral("missing (expected %1)").arg(expected));
    throw JsonReadError(path, QStringLiteral("expected %1, got %2").arg(expected, kindName(got)));
}

QString JsonReader::elementPath(const QString &arrayPath, qsizetype index) {
    return arrayPath + u'[' + QString::number(index) + u']';
}

std::optional<qint64> JsonReader::toInt64(const Slot &v, bool truncate) const {
    // An integer literal keeps all 64 bits; a double gives its (whole) value.
    if (m_tree && m_tree->type(v.at) == JsonTree::Type::Integer)
        return m_tree->integer(v.at);
    // From a tree, only doubles with a fraction or beyond the qint64 range get here, because the
    // parser stores other whole ones as Integer.
    const double d = doubleOf(v);
    if (!std::isfinite(d))
        return std::nullopt;
    // Rounds toward zero: with truncate, 4.7 gives 4 and -4.7 gives -4; without it both are
    // refused.
    const double whole = std::trunc(d);
    if (whole != d && !truncate)
        return std::nullopt;
    // The two tests differ because -2^63 is a valid qint64 and 2^63 is not. They must come before
    // the cast, which is undefined for a double outside the range.
    if (whole < -kInt64Limit || whole >= kInt64Limit)
        return std::nullopt;
    if (m_tree)
        return static_cast<qint64>(whole);
    // Qt may hold the number as a 64-bit integer, which toInteger() returns exactly:
    // 9007199254740993 would come out of the double as 9007199254740992. The truncated value is
    // the fallback for a number with a fraction.
    return v.qt.toInteger(static_cast<qint64>(whole));
}

QString JsonReader::string(const QString &key) const {
    const Slot v = slot(key);
    if (kind(v) != Kind::String)
        failType(key, QStringLiteral("string"), kind(v));
    return stringOf(v);
}

std::optional<QString> JsonReader::optString(const QString &key) const {
    const Slot v = slot(key);
    const Kind k = kind(v);
    if (k == Kind::String)
        return stringOf(v);
    if (isAbsent(k))
        return std::nullopt;
    failType(key, QStringLiteral("string"), k);
}

bool JsonReader::boolean(const QString &key) const {
    const Slot v = slot(key);
    if (kind(v) != Kind::Bool)
        failType(key, QStringLiteral("boolean"), kind(v));
    return m_tree ? m_tree->boolean(v.at) : v.qt.toBool();
}

std::optional<bool> JsonReader::optBoolean(const QString &key) const {
    const Slot v = slot(key);
    const Kind k = kind(v);
    if (k == Kind::Bool)
        return m_tree ? m_tree->boolean(v.at) : v.qt.toBool();
    if (isAbsent(k))
        return std::nullopt;
    failType(key, QStringLiteral("boolean"), k);
}

double JsonReader::number(const QString &key) const {
    const Slot v = slot(key);
    if (kind(v) != Kind::Number)
        failType(key, QStringLiteral("number"), kind(v));
    const double d = doubleOf(v);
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
    const Slot v = slot(key);
    if (kind(v) != Kind::Object)
        failType(key, QStringLiteral("object"), kind(v));
    // The child's node points to this reader's node, so its errors carry the full path; the index
    // of -1 marks a step by key.
    return readerOf(v, std::make_shared<const PathNode>(PathNode{m_node, key, -1}));
}

std::optional<JsonReader> JsonReader::optChild(const QString &key) const {
    const Slot v = slot(key);
    const Kind k = kind(v);
    if (isAbsent(k))
        return std::nullopt;
    if (k != Kind::Object)
        failType(key, QStringLiteral("object"), k);
    return readerOf(v, std::make_shared<const PathNode>(PathNode{m_node, key, -1}));
}

QJsonArray JsonReader::array(const QString &key) const {
    const Slot v = slot(key);
    if (kind(v) != Kind::Array)
        failType(key, QStringLiteral("array"), kind(v));
    return jsonOf(v).toArray();
}

std::optional<QJsonArray> JsonReader::optArray(const QString &key) const {
    const Slot v = slot(key);
    const Kind k = kind(v);
    if (k == Kind::Array)
        return jsonOf(v).toArray();
    if (isAbsent(k))
        return std::nullopt;
    failType(key, QStringLiteral("array"), k);
}

QStringList JsonReader::stringList(const QString &key) const {
    const Slot a = slot(key);
    if (kind(a) != Kind::Array)
        failType(key, QStringLiteral("array"), kind(a));
    const std::vector<Slot> items = elements(a);
    QStringList out;
    out.reserve(qsizetype(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        // Null elements are refused too. For the key tags, a number in second place fails at
        // "tags[1]" with "expected string, got number".
        if (kind(items[i]) != Kind::String)
            failTypeAt(elementPath(pathOf(key), qsizetype(i)), QStringLiteral("string"), kind(items[i]));
        out << stringOf(items[i]);
    }
    return out;
}

std::optional<QStringList> JsonReader::optStringList(const QString &key) const {
    // Only an absent key or null gives nullopt; one bad element still throws.
    if (!has(key))
        return std::nullopt;
    return stringList(key);
}
