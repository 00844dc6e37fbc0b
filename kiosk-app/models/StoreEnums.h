#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Enumerations of the store profile, its payment configurations and its advertisements.
namespace StoreEnums {
Q_NAMESPACE
QML_ELEMENT
Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

enum class CardType { DEBIT, CREDIT };
Q_ENUM_NS(CardType)

enum class CardSurchargeType { UNIT, PERCENTAGE };
Q_ENUM_NS(CardSurchargeType)

enum class LanguageCode { ZH_CN, EN_US, ZH_TC, JA, KO, HI, NE, VI, TH, FR, DE, EL, AR };
Q_ENUM_NS(LanguageCode)

enum class AdType { TEXT, IMAGE };
Q_ENUM_NS(AdType)

enum class AdStatus { DRAFT, RELEASED, CEASED };
Q_ENUM_NS(AdStatus)

enum class WindcaveType { EFTPOS, H5 };
Q_ENUM_NS(WindcaveType)

// On the wire each value is its own name, in this spelling.
enum class WindcaveTxType { Purchase, Auth, Refund, Status, UI, Receipt };
Q_ENUM_NS(WindcaveTxType)
} // namespace StoreEnums

using StoreEnums::AdStatus;
using StoreEnums::AdType;
using StoreEnums::CardSurchargeType;
using StoreEnums::CardType;
using StoreEnums::LanguageCode;
using StoreEnums::WindcaveTxType;
using StoreEnums::WindcaveType;
