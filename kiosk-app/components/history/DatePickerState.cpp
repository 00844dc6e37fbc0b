#include "DatePickerState.h"

#include "l10n/LocalizedTexts.h"

#include <QLocale>

namespace {
const QString kIsoDay = QStringLiteral("yyyy-MM-dd");

QDate firstOfMonth(const QDate &d) {
    return {d.year(), d.month(), 1};
}
} // namespace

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
