/*
 * Holds a chosen day and a shown month within an inclusive day range, and works out titles,
 * weekday names and the calendar page from them on each read. Setters and month steps change that
 * state and emit changed(), and a language switch emits it too because the texts and the week's
 * first day depend on the locale. The shown month is kept as its first day, which the month
 * comparisons and the grid rely on. Choosing a day does not turn the page; setArguments() does.
 */
#include "DatePickerState.h"

#include "l10n/LocalizedTexts.h"

#include <QLocale>

namespace {
const QString kIsoDay = QStringLiteral("yyyy-MM-dd");

QDate firstOfMonth(const QDate &d) {
    return {d.year(), d.month(), 1};
}
} // namespace

// m_shown is built from m_selected, which works because m_selected is declared, and so
// initialized, before it.
DatePickerState::DatePickerState(QObject *parent)
    : QObject(parent)
    , m_shown(firstOfMonth(m_selected)) {
    connect(LocalizedTexts::instance(), &LocalizedTexts::languageCodeChanged, this,
            &DatePickerState::changed);
}

void DatePickerState::setArguments(const QVariantMap &arguments) {
    m_arguments = arguments;
    const auto day = [&arguments](const char *key, const QDate &fallback) {
        const QDate d = QDate::fromString(arguments.value(QString::fromLatin1(key)).toString(), kIsoDay);
        return d.isValid() ? d : fallback;
    };
    // A missing or malformed date keeps the value already held. The order matters: last is raised
    // to at least first before the clamp, since std::clamp needs low <= high. With first
    // 2026-03-10 and last 2026-03-01, last becomes 2026-03-10 and that single day remains
    // selectable.
    m_first = day("first", m_first);
    m_last = std::max(day("last", m_last), m_first);
    m_selected = std::clamp(day("initial", m_selected), m_first, m_last);
    m_shown = firstOfMonth(m_selected);
    emit changed();
}

QLocale DatePickerState::locale() const {
    return LocalizedTexts::instance()->languageCode() == QLatin1String("zh") ? QLocale(QLocale::Chinese)
                                                                             : QLocale(QLocale::English);
}

QString DatePickerState::monthTitle() const {
    return locale().toString(m_shown, locale().language() == QLocale::Chinese ? QStringLiteral("yyyy年M月")
                                                                              : QStringLiteral("MMMM yyyy"));
}

QString DatePickerState::selected() const {
    return m_selected.toString(kIsoDay);
}

QString DatePickerState::selectedTitle() const {
    return locale().toString(m_selected, locale().language() == QLocale::Chinese
                                             ? QStringLiteral("M月d日 ddd")
                                             : QStringLiteral("ddd, MMM d"));
}

bool DatePickerState::canGoBack() const {
    // Compares whole months, so the month holding the first day can be shown even if that day
    // falls mid-month.
    return m_shown > firstOfMonth(m_first);
}

bool DatePickerState::canGoForward() const {
    return m_shown < firstOfMonth(m_last);
}

void DatePickerState::previousMonth() {
    if (!canGoBack())
        return;
    m_shown = m_shown.addMonths(-1);
    emit changed();
}

void DatePickerState::nextMonth() {
    if (!canGoForward())
        return;
    m_shown = m_shown.addMonths(1);
    emit changed();
}

bool DatePickerState::selectable(int year, int month, int day) const {
    const QDate d(year, month, day);
    return d.isValid() && d >= m_first && d <= m_last;
}

bool DatePickerState::isSelected(int year, int month, int day) const {
    return QDate(year, month, day) == m_selected;
}

void DatePickerState::select(int year, int month, int day) {
    if (!selectable(year, month, day))
        return;
    m_selected = QDate(year, month, day);
    emit changed();
}

QStringList DatePickerState::weekdays() const {
    const QLocale l = locale();
    QStringList names;
    // Rotates Qt's day numbers, Monday 1 to Sunday 7, to begin at the locale's first day. For a
    // Sunday start, i = 0 gives (7 - 1 + 0) % 7 + 1 = 7, and i = 1 wraps to 1, Monday.
    for (int i = 0; i < 7; ++i)
        names << l.dayName((int(l.firstDayOfWeek()) - 1 + i) % 7 + 1, QLocale::NarrowFormat);
    return names;
}

QVariantList DatePickerState::cells() const {
    const int first = int(locale().firstDayOfWeek());
    // Cells before the 1st. A month starting on Wednesday in a Sunday-first week gives (3 - 7 + 7)
    // % 7 = 3. At most 6 leading cells plus 31 days make 37, so 42 cells hold any month.
    const int lead = (m_shown.dayOfWeek() - first + 7) % 7;
    QVariantList out;
    out.reserve(42);
    for (int i = 0; i < 42; ++i) {
        const QDate d = m_shown.addDays(i - lead);
        const bool inMonth = d.month() == m_shown.month();
        out.append(QVariantMap{
            {QStringLiteral("day"), inMonth ? d.day() : 0},
            {QStringLiteral("key"), d.toString(kIsoDay)},
            {QStringLiteral("selectable"), inMonth && d >= m_first && d <= m_last},
            {QStringLiteral("selected"), inMonth && d == m_selected},
        });
    }
    return out;
}

void DatePickerState::selectKey(const QString &key) {
    const QDate d = QDate::fromString(key, kIsoDay);
    // Choosing goes through select(), so the range check applies here as well; an unreadable key
    // changes nothing.
    if (d.isValid())
        select(d.year(), d.month(), d.day());
}
