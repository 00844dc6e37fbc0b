/*
 * Declares the setting choices as scoped enumerations registered with Qt's meta-object system and
 * QML, then lifts their names to global scope for C++ code.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Enumerations of the settings record; its JSON holds the member name.
namespace SettingEnums {
Q_NAMESPACE
QML_ELEMENT
Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

enum class MenuView { GRID, LIST };
Q_ENUM_NS(MenuView)

enum class OrderMode { FLAT, STEP };
Q_ENUM_NS(OrderMode)

enum class PhotoMode { SHOW, HIDE };
Q_ENUM_NS(PhotoMode)

enum class SuboptionMode { NEW, OLD };
Q_ENUM_NS(SuboptionMode)

enum class DataSyncMode { ONE_MIN, TEN_MIN, SIX_HOUR, ON_9PM, ON_4AM };
Q_ENUM_NS(DataSyncMode)

enum class OrderTypeOption { DINEIN, TAKEAWAY };
// Has the same member names as ScanningTypeOption; scoping keeps them apart in C++, and the class
// info above does so in QML.
Q_ENUM_NS(OrderTypeOption)

enum class ScanningTypeOption { DINEIN, TAKEAWAY };
Q_ENUM_NS(ScanningTypeOption)
} // namespace SettingEnums

using SettingEnums::DataSyncMode;
using SettingEnums::MenuView;
using SettingEnums::OrderMode;
using SettingEnums::OrderTypeOption;
using SettingEnums::PhotoMode;
using SettingEnums::ScanningTypeOption;
using SettingEnums::SuboptionMode;
