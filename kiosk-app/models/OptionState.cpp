/*
 * Converts the choices of one option group between the stored form, the order request and reply,
 * and the sync document, and prices them. Readers first cut the source object down with pick, then
 * hand the reduced object to the Option and OptionValue readers, so fields outside the key lists
 * don't reach the model. The group-level request, sync and price methods reach the value list
 * through values(), which throws when the list is missing. OptionState::toJson is the exception
 * and passes the optional list on as it is.
 */
#include "models/OptionState.h"

#include "models/JsonForms.h"

#include <stdexcept>

namespace {
// A new object with just `keys` of `source` (those present, null included).
QJsonObject pick(const QJsonObject &source, std::initializer_list<const char *> keys) {
    // Keys missing from the source stay missing in the result instead of becoming null, so the
    // reader that gets the result can still tell the two cases apart.
    QJsonObject out;
    for (const char *k : keys) {
        const QString key = QString::fromLatin1(k);
        const auto it = source.constFind(key);
        if (it != source.constEnd())
            out.insert(key, *it);
    }
    return out;
}
} // namespace

// Expects the catalogue value under "optionValue", while toJson writes it under "value". The two
// don't mirror each other directly; OptionState::fromJson renames the key in between.
OptionValueState OptionValueState::fromJson(const JsonReader &r) {
    OptionValueState s;
    s.optionValue = OptionValue::fromJson(r.child(QStringLiteral("optionValue")));
    s.quantity = r.integer<int>(QStringLiteral("quantity"));
    return s;
}

OrderedJson OptionValueState::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("value"), optionValue.toJson());
    o.insert(QStringLiteral("quantity"), quantity);
    return o;
}

// Only the value's key and the quantity are sent here, unlike toJson, which embeds the whole
// catalogue value.
OrderedJson OptionValueState::toApiJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("value"), optionValue.value);
    o.insert(QStringLiteral("quantity"), quantity);
    return o;
}

OrderedJson OptionValueState::toSyncJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("quantity"), quantity);
    o.insert(QStringLiteral("abbreviation"), optionValue.abbreviation);
    o.insert(QStringLiteral("cost"), optionValue.price);
    o.insert(QStringLiteral("name"), optionValue.name);
    o.insert(QStringLiteral("price"), optionValue.price);
    o.insert(QStringLiteral("translations"), Translation::listToJson(optionValue.translations));
    o.insert(QStringLiteral("value"), optionValue.value);
    return o;
}

OptionState OptionState::fromJson(const JsonReader &r) {
    OptionState s;
    // Without an "option" object, an empty one is read under the same path, so Option::fromJson
    // still decides how absent fields are treated and the path still points at "option".
    if (const auto option = r.optChild(QStringLiteral("option")))
        s.option = Option::fromJson(*option);
    else
        s.option = Option::fromJson(JsonReader(QJsonObject{}, r.pathOf(QStringLiteral("option"))));
    s.quantity = r.optInteger<int>(QStringLiteral("quantity")).value_or(0);
    s.reachMaxLimit = r.optBoolean(QStringLiteral("reachMaxLimit")).value_or(false);
    // Only name, abbreviation, key and price of a stored value come back.
    s.optionValuesState = r.optList(QStringLiteral("optionValuesState"), [](const JsonReader &element) {
        // Each stored element {"value": {...}, "quantity": 2} is rebuilt as {"quantity": 2,
        // "optionValue": {...}}, the shape OptionValueState::fromJson reads.
        const JsonReader value = element.child(QStringLiteral("value"));
        QJsonObject state = pick(element.object(), {"quantity"});
        state.insert(QStringLiteral("optionValue"),
                     pick(value.object(), {"name", "abbreviation", "value", "price"}));
        return OptionValueState::fromJson(element.withObject(state));
    });
    return s;
}

OrderedJson OptionState::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("quantity"), quantity);
    o.insert(QStringLiteral("reachMaxLimit"), reachMaxLimit);
    o.insert(QStringLiteral("optionValuesState"),
             jsonforms::optListJson(optionValuesState, &OptionValueState::toJson));
    o.insert(QStringLiteral("option"), option.toJson());
    return o;
}

OrderedJson OptionState::toApiJson() const {
    OrderedJson chosen = OrderedJson::array();
    for (const OptionValueState &v : values()) {
        // Values with quantity 0 are left out: quantities 2, 0 and 1 give two entries. If nothing
        // was chosen, "optionValues" is an empty array, but the group is still written.
        if (v.quantity > 0)
            chosen.append(v.toApiJson());
    }
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("code"), option.code);
    o.insert(QStringLiteral("optionValues"), chosen);
    return o;
}

OptionState OptionState::fromApiJson(const JsonReader &r) {
    (void)r.array(QStringLiteral("translations"));
    QJsonObject group = pick(r.object(), {"name", "abbreviation", "code", "min", "max", "translations"});
    OptionState s;
    s.option = Option::fromJson(r.withObject(group));
    s.optionValuesState = r.list(QStringLiteral("selections"), [](const JsonReader &selection) {
        (void)selection.array(QStringLiteral("translations"));
        OptionValueState v;
        // The reduced object gets a new reader that is given the selection's own path, so the
        // position in the reply isn't lost.
        v.optionValue = OptionValue::fromJson(
            JsonReader(pick(selection.object(), {"name", "abbreviation", "value", "price", "translations"}),
                       selection.path()));
        v.quantity = selection.integer<int>(QStringLiteral("quantity"));
        return v;
    });
    // The total price doesn't depend on this field, because optionTotalPrice adds up the
    // quantities of the single values.
    s.quantity = 1;
    s.reachMaxLimit = false;
    return s;
}

OrderedJson OptionState::toSyncJson() const {
    // Fetched before anything is built, so a state without values throws here. An empty list
    // passes and gives empty "selections" and an "extraCharge" of 0.
    const QList<OptionValueState> &vs = values();
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("abbreviation"), option.abbreviation);
    o.insert(QStringLiteral("code"), option.code);
    o.insert(QStringLiteral("max"), option.max);
    o.insert(QStringLiteral("min"), option.min);
    o.insert(QStringLiteral("name"), option.name);
    o.insert(QStringLiteral("selections"), jsonforms::listJson(vs, &OptionValueState::toSyncJson));
    o.insert(QStringLiteral("translations"), Translation::listToJson(option.translations));
    o.insert(QStringLiteral("extraCharge"), optionTotalPrice());
    return o;
}

qint64 OptionState::optionTotalPrice() const {
    qint64 total = 0;
    // The quantity is widened to 64 bits before the multiplication, so the product isn't computed
    // in int. Two at 150 cents and one at 80 give 380.
    for (const OptionValueState &v : values())
        total += qint64(v.quantity) * v.optionValue.price;
    return total;
}

// Returns a reference into this object's own list, so it must not outlive the state or a
// replacement of the list. Only a missing list throws; an empty one is valid.
const QList<OptionValueState> &OptionState::values() const {
    if (!optionValuesState)
        throw std::logic_error("option state without values");
    return *optionValuesState;
}
