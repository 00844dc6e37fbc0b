#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Enumerations of products and menus; JSON carries the member name, rows the index.
namespace CatalogueEnums {
Q_NAMESPACE
QML_ELEMENT
Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

enum class ProductType { BASIC, OPTIONAL, BUNDLE };
Q_ENUM_NS(ProductType)

enum class ProductStatus { DRAFT, ACTIVE, INACTIVE };
Q_ENUM_NS(ProductStatus)

enum class GstOption { FREE, INCLUDE, EXCLUDE };
Q_ENUM_NS(GstOption)

enum class MeasureType { KG, UNIT };
Q_ENUM_NS(MeasureType)

enum class MenuType { INTERNAL, DELIVERY, DINE_IN, PANDAS };
Q_ENUM_NS(MenuType)
} // namespace CatalogueEnums

using CatalogueEnums::GstOption;
using CatalogueEnums::MeasureType;
using CatalogueEnums::MenuType;
using CatalogueEnums::ProductStatus;
using CatalogueEnums::ProductType;
