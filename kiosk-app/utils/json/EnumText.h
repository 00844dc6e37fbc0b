#pragma once

#include <QMetaEnum>
#include <QString>
#include <QStringList>

#include <optional>

// Name, text form and index of a Q_ENUM / Q_ENUM_NS enumeration, read from its meta object so
// the lists can never drift from the declarations. Every enumeration of ours counts its members
// from 0 in declaration order, so the member's value is also its stored index.
template<typename E>
class EnumText {
public:
    static QMetaEnum meta() { return QMetaEnum::fromType<E>(); }

    // The member name as declared ("CASH").
    static QString name(E value) { return QString::fromLatin1(meta().valueToKey(static_cast<int>(value))); }

    // The type name, a point and the member name ("PaymentMethod.CASH").
    static QString text(E value) { return QString::fromLatin1(meta().enumName()) + u'.' + name(value); }

    static QString typeName() { return QString::fromLatin1(meta().enumName()); }

    static int index(E value) { return static_cast<int>(value); }

    static int count() { return meta().keyCount(); }

    static std::optional<E> fromIndex(qint64 index) {
        if (index < 0 || index >= count())
            return std::nullopt;
        return static_cast<E>(meta().value(static_cast<int>(index)));
    }

    static std::optional<E> fromName(const QString &name, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
        const QMetaEnum m = meta();
        for (int i = 0; i < m.keyCount(); ++i) {
            if (name.compare(QLatin1String(m.key(i)), cs) == 0)
                return static_cast<E>(m.value(i));
        }
        return std::nullopt;
    }

    static QStringList names() {
        QStringList out;
        const QMetaEnum m = meta();
        for (int i = 0; i < m.keyCount(); ++i)
            out << QString::fromLatin1(m.key(i));
        return out;
    }

    static QList<E> values() {
        QList<E> out;
        const QMetaEnum m = meta();
        for (int i = 0; i < m.keyCount(); ++i)
            out << static_cast<E>(m.value(i));
        return out;
    }
};

template<typename E>
QString enumName(E value) {
    return EnumText<E>::name(value);
}

template<typename E>
QString enumText(E value) {
    return EnumText<E>::text(value);
}
