/*
 * Converts products between typed members and three JSON forms, and decides whether a product can
 * be ordered and is on sale. The catalogue form is read and written, the backend order line is
 * only read, and the offline-sync form is only written; nested zones, options and translations go
 * through their own converters. Both readers stamp a new animation key from one shared counter.
 * For the sale check, isAvailable picks today's windows by weekday and asks each whether it
 * contains the moment, which parses its two texts and places them on the calendar in the moment's
 * own time zone.
 */
#include "models/Product.h"

#include "models/JsonForms.h"

#include "models/ModelsLogging.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <atomic>

namespace {
const QString kAvailable = QStringLiteral("AVAILABLE");

// A time of day as "HH", "HH:mm", "HH:mm:ss" or "HH:mm:ss.fff" (colons optional, as the backend's
// own parser allows). 24:00 is the end of the day. Returns the offset from midnight in ms.
std::optional<qint64> parseTimeOfDay(const QString &text) {
    // Each colon is optional on its own, so "0930" and "09:30" both read as 9 h 30 min. Each part
    // needs the one before it: a fraction is accepted only after seconds.
    static const QRegularExpression re(
        QStringLiteral("^(\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int min = m.hasCaptured(2) ? m.captured(2).toInt() : 0;
    const int s = m.hasCaptured(3) ? m.captured(3).toInt() : 0;
    const QString frac = m.hasCaptured(4) ? m.captured(4) : QString();
    // Padding with zeros and keeping three digits turns a fraction of any length into
    // milliseconds, cutting the rest: "5" becomes "500", 500 ms, and "1234" becomes "123400", then
    // 123 ms.
    const int ms = frac.isEmpty() ? 0 : (frac + QStringLiteral("00")).left(3).toInt();
    // Hour 24 passes only with all other parts zero, so the largest result is 86400000, one past
    // the last millisecond of the day. Callers must handle that value apart from the others.
    if (min > 59 || s > 59 || h > 24 || (h == 24 && (min || s || ms)))
        return std::nullopt;
    // "09:30" gives (9 * 60 + 30) * 60 * 1000 = 34200000. The widening to qint64 comes first, so
    // the whole product is computed in 64 bits.
    return ((qint64(h) * 60 + min) * 60 + s) * 1000 + ms;
}

// The wall-clock time `time` on `date` in `zone`. A time the zone skips (the hour lost when
// daylight saving starts) does not exist: it stands for the first valid time after it, the end of
// the skipped span.
QDateTime wallClock(const QDate &date, const QTime &time, const QTimeZone &zone) {
    // An ordinary time is done here. With an invalid zone there are no transitions to search, so
    // the date-time goes back as it is.
    const QDateTime exact(date, time, zone);
    if (exact.isValid() || !zone.isValid())
        return exact;
    // Written as UTC, a wall-clock time compares with the wall-clock span a transition skips.
    const QDateTime wall(date, time, QTimeZone::utc());
    // The wall time labelled as UTC differs from the real instant by the zone's offset, which is
    // less than a day, so two days on either side are sure to include the transition that skipped
    // it.
    const auto transitions = zone.transitions(wall.addDays(-2), wall.addDays(2));
    for (const QTimeZone::OffsetData &t : transitions) {
        const QDateTime at = t.atUtc.toUTC();
        // One millisecond before the transition the old offset still holds. A change from +10:00
        // to +11:00 at 16:00 UTC gives a skipped span from 02:00 to 03:00 on the next day's wall
        // clock, so 02:30 falls inside and becomes 03:00.
        const QDateTime skippedFrom = at.addSecs(zone.offsetFromUtc(at.addMSecs(-1)));
        const QDateTime skippedTo = at.addSecs(t.offsetFromUtc);
        // When clocks go back, the new offset is smaller, skippedTo lies before skippedFrom, and
        // the test cannot hold. The end of the span is excluded because that time exists.
        if (skippedFrom <= wall && wall < skippedTo)
            return t.atUtc.toTimeZone(zone);
    }
    // Without transition data: the next whole minute that exists on that day.
    for (QTime later = time.addSecs(60); later > time; later = later.addSecs(60)) {
        // QTime::addSecs wraps at midnight, which makes the loop condition false, so the search
        // stays on this date and ends.
        const QDateTime candidate(date, later, zone);
        if (candidate.isValid())
            return candidate;
    }
    // No later minute of the day was valid either; the caller receives the invalid date-time.
    return exact;
}
} // namespace

ProductConfig ProductConfig::fromJson(const JsonReader &r) {
    ProductConfig c;
    c.acceptDelivery = r.optString(QStringLiteral("acceptDelivery"));
    c.acceptDineIn = r.optString(QStringLiteral("acceptDineIn"));
    c.acceptTakeaway = r.optString(QStringLiteral("acceptTakeaway"));
    c.dynamicPrice = r.optBoolean(QStringLiteral("dynamicPrice"));
    c.measureType = r.optEnumeration<MeasureType>(QStringLiteral("measureType"));
    return c;
}

OrderedJson ProductConfig::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("acceptDelivery"), acceptDelivery);
    o.insert(QStringLiteral("acceptDineIn"), acceptDineIn);
    o.insert(QStringLiteral("acceptTakeaway"), acceptTakeaway);
    o.insert(QStringLiteral("dynamicPrice"), dynamicPrice);
    o.insert(QStringLiteral("measureType"), jsonforms::enumJson(measureType));
    return o;
}

// The two times are kept as the text received and are not checked here. An unreadable one shows up
// only when contains parses it, and toJson writes it back unchanged.
AvailableTime AvailableTime::fromJson(const JsonReader &r) {
    AvailableTime t;
    t.daysOfWeek = r.truncatedList<int>(QStringLiteral("daysOfWeek"));
    t.start = r.string(QStringLiteral("start"));
    t.end = r.string(QStringLiteral("end"));
    return t;
}

OrderedJson AvailableTime::toJson() const {
    OrderedJson days = OrderedJson::array();
    for (int d : daysOfWeek)
        days.append(d);
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("daysOfWeek"), days);
    o.insert(QStringLiteral("start"), start);
    o.insert(QStringLiteral("end"), end);
    return o;
}

// Does not look at daysOfWeek: the caller must first make sure that the window applies to the
// weekday of `now`, as isAvailable does.
bool AvailableTime::contains(const QDateTime &now) const {
    const std::optional<qint64> from = parseTimeOfDay(start);
    const std::optional<qint64> to = parseTimeOfDay(end);
    // Both texts are parsed before the test, so one warning shows the pair whichever of them is
    // bad.
    if (!from || !to) {
        qCWarning(lcModels) << "availability window with unreadable time" << start << end << "- not matched";
        return false;
    }
    // Both ends are wall-clock times on today's date in now's zone (24:00 is the next midnight).
    const QTimeZone zone = now.timeZone();
    // Turns an offset from midnight into an instant. It goes through the wall clock instead of
    // adding milliseconds to midnight, because on a day with a clock change 09:00 is not nine
    // elapsed hours after midnight.
    const auto at = [&now, &zone](qint64 msOfDay) {
        // QTime cannot hold 24:00, so the end of the day is expressed as 00:00 of the following
        // date.
        if (msOfDay >= 24LL * 3600 * 1000)
            return wallClock(now.date().addDays(1), QTime(0, 0), zone);
        return wallClock(now.date(), QTime::fromMSecsSinceStartOfDay(int(msOfDay)), zone);
    };
    // Both ends are exclusive: for 09:00 to 17:00, exactly 09:00:00.000 is outside and one
    // millisecond later is inside.
    return at(*from) < now && now < at(*to);
}

// The counter is atomic, so readers on different threads never get the same key. It is incremented
// before use, so the first key is 1 and 0 remains the mark of a product no reader has stamped.
// Numbering starts again with each run.
quint64 Product::nextAnimationKey() {
    static std::atomic<quint64> counter{0};
    return ++counter;
}

Product Product::fromJson(const JsonReader &r) {
    Product p;
    p.id = r.string(QStringLiteral("id"));
    p.name = r.string(QStringLiteral("name"));
    p.imgUrl = r.optString(QStringLiteral("imgUrl"));
    p.description = r.optString(QStringLiteral("description"));
    p.abbreviation = r.optString(QStringLiteral("abbreviation"));
    p.barcode = r.optString(QStringLiteral("barcode"));
    p.stock = r.optTruncated<int>(QStringLiteral("stock"));
    p.price = r.truncated(QStringLiteral("price"));
    p.originalPrice = r.optTruncated(QStringLiteral("originalPrice"));
    p.sortOrder = r.optTruncated<int>(QStringLiteral("sortOrder"));
    if (const auto z = r.optChild(QStringLiteral("printZone")))
        p.printZone = PrintZone::fromJson(*z);
    p.config = ProductConfig::fromJson(r.child(QStringLiteral("config")));
    p.options = r.listOrEmpty(QStringLiteral("options"), &Option::fromJson);
    p.translations = Translation::listFromJson(r, QStringLiteral("translations"));
    p.type = r.enumeration<ProductType>(QStringLiteral("type"));
    p.availableTimes = r.listOrEmpty(QStringLiteral("availableTimes"), &AvailableTime::fromJson);
    // Reading the same JSON twice gives two different keys, while a copy of a Product keeps the
    // key of its source.
    p.animationKey = nextAnimationKey();
    p.status = r.optEnumeration<ProductStatus>(QStringLiteral("status"));
    p.gstOption = r.optEnumeration<GstOption>(QStringLiteral("gstOption"));
    p.categoryId = r.optString(QStringLiteral("categoryId"));
    p.menuCategoryId = r.optString(QStringLiteral("menuCategoryId"));
    p.productMenuTags = r.optStringList(QStringLiteral("productMenuTags"));
    // The catalogue form calls this member "menus", whereas the order-line and sync forms use
    // "menuIds". The difference must be kept in all four conversions.
    p.menuIds = r.optStringList(QStringLiteral("menus"));
    return p;
}

// Uses the same keys as fromJson, so stored products read back. The animation key is left out, and
// a product read back gets a new one.
OrderedJson Product::toJson() const {
    using namespace jsonforms;
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("imgUrl"), imgUrl);
    o.insert(QStringLiteral("description"), description);
    o.insert(QStringLiteral("abbreviation"), abbreviation);
    o.insert(QStringLiteral("barcode"), barcode);
    o.insert(QStringLiteral("stock"), stock);
    o.insert(QStringLiteral("price"), price);
    o.insert(QStringLiteral("originalPrice"), originalPrice);
    o.insert(QStringLiteral("sortOrder"), sortOrder);
    o.insert(QStringLiteral("printZone"), optJson(printZone, &PrintZone::toJson));
    o.insert(QStringLiteral("config"), config.toJson());
    o.insert(QStringLiteral("options"), listJson(options, &Option::toJson));
    o.insert(QStringLiteral("translations"), Translation::listToJson(translations));
    o.insert(QStringLiteral("type"), enumJson(type));
    o.insert(QStringLiteral("availableTimes"), listJson(availableTimes, &AvailableTime::toJson));
    o.insert(QStringLiteral("status"), enumJson(status));
    o.insert(QStringLiteral("gstOption"), enumJson(gstOption));
    o.insert(QStringLiteral("categoryId"), categoryId);
    o.insert(QStringLiteral("menuCategoryId"), menuCategoryId);
    o.insert(QStringLiteral("productMenuTags"), productMenuTags);
    o.insert(QStringLiteral("menus"), menuIds);
    return o;
}

// Differs from the catalogue form in several keys, such as "uuid" for the id. The accept switches
// stay absent, so isOrderable answers false for dine-in and takeaway on a product read this way.
Product Product::fromApiJson(const JsonReader &r) {
    Product p;
    p.id = r.string(QStringLiteral("uuid"));
    p.name = r.string(QStringLiteral("name"));
    p.imgUrl = r.optString(QStringLiteral("imgUrl"));
    p.description = r.optString(QStringLiteral("description"));
    p.abbreviation = r.optString(QStringLiteral("abbreviation"));
    p.barcode = r.optString(QStringLiteral("barcode"));
    p.stock = r.optInteger<int>(QStringLiteral("stock"));
    p.price = r.integer(QStringLiteral("price"));
    p.originalPrice = r.optInteger(QStringLiteral("originalPrice"));
    p.sortOrder = r.optInteger<int>(QStringLiteral("sortOrder"));
    if (const auto z = r.optChild(QStringLiteral("printZone")))
        p.printZone = PrintZone::fromJson(*z);
    // Only the measure type comes with a line's product, matched ignoring case; unknown is absent.
    if (const auto measure = r.optString(QStringLiteral("measureType")))
        p.config.measureType = EnumText<MeasureType>::fromName(*measure, Qt::CaseInsensitive);
    p.options = r.listOrEmpty(QStringLiteral("options"), &Option::fromJson);
    p.translations = Translation::listFromJson(r, QStringLiteral("translations"));
    p.type = r.enumeration<ProductType>(QStringLiteral("type"));
    p.availableTimes = r.listOrEmpty(QStringLiteral("availableTimes"), &AvailableTime::fromJson);
    p.animationKey = nextAnimationKey();
    p.status = r.optEnumeration<ProductStatus>(QStringLiteral("status"));
    p.gstOption = r.optEnumeration<GstOption>(QStringLiteral("gstOption"));
    p.categoryId = r.optString(QStringLiteral("categoryId"));
    // "menuCategoryUuid" is consulted only when "categoryId" gave no value.
    if (!p.categoryId)
        p.categoryId = r.optString(QStringLiteral("menuCategoryUuid"));
    // The model holds a single menu category, so only the first id of the list is kept; an absent
    // or empty list leaves it unset.
    if (const auto ids = r.optStringList(QStringLiteral("menuCategoryIds")); ids && !ids->isEmpty())
        p.menuCategoryId = ids->first();
    // An absent list becomes an empty one here, while the catalogue reader leaves it absent.
    p.productMenuTags = r.optStringList(QStringLiteral("productMenuTags")).value_or(QStringList{});
    p.menuIds = r.optStringList(QStringLiteral("menuIds"));
    return p;
}

OrderedJson Product::toSyncJson() const {
    using namespace jsonforms;
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("uuid"), id);
    o.insert(QStringLiteral("name"), name);
    // An absent image is sent as empty text, unlike the other optional texts, which are handed
    // over as optionals.
    o.insert(QStringLiteral("imgUrl"), imgUrl.value_or(QString()));
    o.insert(QStringLiteral("description"), description);
    o.insert(QStringLiteral("abbreviation"), abbreviation);
    o.insert(QStringLiteral("barcode"), barcode);
    o.insert(QStringLiteral("stock"), stock);
    o.insert(QStringLiteral("price"), price);
    o.insert(QStringLiteral("originalPrice"), originalPrice);
    o.insert(QStringLiteral("sortOrder"), sortOrder);
    o.insert(QStringLiteral("config"), config.toJson());
    o.insert(QStringLiteral("options"), listJson(options, &Option::toJson));
    o.insert(QStringLiteral("translations"), Translation::listToJson(translations));
    o.insert(QStringLiteral("type"), enumJson(type));
    o.insert(QStringLiteral("printZone"), optJson(printZone, &PrintZone::toJson));
    // The model has no cost of its own, so this is a constant.
    o.insert(QStringLiteral("cost"), 0);
    o.insert(QStringLiteral("categoryId"), categoryId);
    o.insert(QStringLiteral("productMenuTags"), productMenuTags);
    o.insert(QStringLiteral("status"), enumJson(status));
    // The document wants a list, so the single category is wrapped. The array has one element even
    // when menuCategoryId is absent.
    OrderedJson menuCategoryIds = OrderedJson::array();
    menuCategoryIds.append(OrderedJson(menuCategoryId));
    o.insert(QStringLiteral("menuCategoryIds"), menuCategoryIds);
    o.insert(QStringLiteral("menuIds"), menuIds);
    o.insert(QStringLiteral("gstOption"), enumJson(gstOption));
    return o;
}

QString Product::getNameByLocale(const QString &localeCode) const {
    return Translation::nameByLocale(translations, name, localeCode);
}

// Checks the switches, pricing and stock only. Sale windows are a separate question, answered by
// isAvailable, and status is not consulted.
bool Product::isOrderable(OrderType orderType) const {
    // An absent switch differs from any text, so it blocks ordering just as another value does.
    // The comparison is case-sensitive.
    if (orderType == OrderType::DINEIN && config.acceptDineIn != kAvailable)
        return false;
    if (orderType == OrderType::TAKEAWAY && config.acceptTakeaway != kAvailable)
        return false;
    // Only an explicit true blocks; absent and false both pass.
    if (config.dynamicPrice == true)
        return false;
    // An empty optional compares unequal to 0, so a product without a stock count stays orderable.
    return stock != 0;
}

bool Product::isAvailable(const QDateTime &now) const {
    if (availableTimes.isEmpty())
        return true;
    const int weekday = now.date().dayOfWeek(); // 1 = Monday .. 7 = Sunday
    bool anyToday = false;
    bool available = false;
    for (const AvailableTime &window : availableTimes) {
        if (!window.daysOfWeek.contains(weekday))
            continue;
        anyToday = true;
        // Every window of the day is looked at, so each bad one is logged.
        if (window.contains(now))
            available = true;
    }
    // False both when no window names today's weekday and when today's windows do not contain the
    // moment.
    return anyToday && available;
}
