#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The text a numeric pad edits: digits and points, at most 15 characters, optionally shown in
// groups of three separated by dashes.
class StringNumberPadState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The text as kept and reported (no added dashes).
    Q_PROPERTY(QString text READ text NOTIFY edited)
    /// The text as shown: `text`, or its dash-3 form when `useDash3Format` is set.
    Q_PROPERTY(QString displayText READ displayText NOTIFY edited)
    /// The starting text; taken once, later changes are not followed.
    Q_PROPERTY(QString initialText READ text WRITE setInitialText)
    /// Show the text in groups of three (serial numbers).
    Q_PROPERTY(bool useDash3Format MEMBER m_useDash3Format NOTIFY edited)
public:
    static constexpr int kMaxLength = 15;

    explicit StringNumberPadState(QObject *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QString displayText() const;
    void setInitialText(const QString &text);

    Q_INVOKABLE void handleNumberButton(int digit);
    Q_INVOKABLE void handlePointButton();
    Q_INVOKABLE void handleDeleteButton();

    // "123456789" -> "123-456-789"; dashes already in the text are dropped first.
    [[nodiscard]] Q_INVOKABLE static QString toDash3Format(const QString &text);

signals:
    // After every key, with the whole text.
    void edited(const QString &text);

private:
    void _updateInput();

    QString m_text;
    bool m_initialTaken = false;
    bool m_useDash3Format = false;
};
