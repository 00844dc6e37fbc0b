#pragma once

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The date picker's month page and choice. It is given the initial, first and last selectable
// days as "yyyy-MM-dd" and answers the chosen day in the same form; days outside the range
// cannot be chosen and months outside it cannot be shown.
class DatePickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// {"initial", "first", "last"}, each "yyyy-MM-dd".
    Q_PROPERTY(QVariantMap arguments READ arguments WRITE setArguments NOTIFY changed)
    /// The month shown: year and month 1..12.
    Q_PROPERTY(int year READ year NOTIFY changed)
    Q_PROPERTY(int month READ month NOTIFY changed)
    /// "March 2026" in the interface language.
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
    /// The chosen day as "yyyy-MM-dd".
    Q_PROPERTY(QString selected READ selected NOTIFY changed)
    /// The chosen day as the header shows it.
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
    /// Short weekday names, in the order of the grid's columns.
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY changed)
    /// The six weeks of the month page, 42 cells: {"day" (0 outside the month), "key"
    /// ("yyyy-MM-dd"), "selectable", "selected"}.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)
public:
    explicit DatePickerState(QObject *parent = nullptr);

    [[nodiscard]] QVariantMap arguments() const { return m_arguments; }
    void setArguments(const QVariantMap &arguments);

    [[nodiscard]] int year() const { return m_shown.year(); }
    [[nodiscard]] int month() const { return m_shown.month(); }
    [[nodiscard]] QString monthTitle() const;
    [[nodiscard]] QString selected() const;
    [[nodiscard]] QString selectedTitle() const;
    [[nodiscard]] bool canGoBack() const;
    [[nodiscard]] bool canGoForward() const;
    [[nodiscard]] QStringList weekdays() const;
    [[nodiscard]] QVariantList cells() const;

    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    // `month` is 1..12.
    Q_INVOKABLE bool selectable(int year, int month, int day) const;
    Q_INVOKABLE bool isSelected(int year, int month, int day) const;
    Q_INVOKABLE void select(int year, int month, int day);
    // A cell's "key".
    Q_INVOKABLE void selectKey(const QString &key);

signals:
    void changed();

private:
    [[nodiscard]] QLocale locale() const;

    QVariantMap m_arguments;
    QDate m_first{2020, 1, 1};
    QDate m_last = QDate::currentDate();
    QDate m_selected = QDate::currentDate();
    QDate m_shown; // the first of the month shown
};
