#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Enumerations of printer records. Records carry a member's name in JSON.
namespace PrintingEnums {
Q_NAMESPACE
QML_ELEMENT
Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

// The documents a printer takes.
enum class PrintType { INVOICE, ORDER, EFTPOS, LABEL };
Q_ENUM_NS(PrintType)

enum class PrinterMode { RECEIPT, LABEL };
Q_ENUM_NS(PrinterMode)

enum class PrinterLanguage { PRIMARY, SECONDARY };
Q_ENUM_NS(PrinterLanguage)

// How a printer is reached; written in lower case as declared ("usb"), text form "PrinterType.usb".
enum class PrinterType { bluetooth, usb, network, sunmi };
Q_ENUM_NS(PrinterType)

} // namespace PrintingEnums

using PrintingEnums::PrinterLanguage;
using PrintingEnums::PrinterMode;
using PrintingEnums::PrinterType;
using PrintingEnums::PrintType;
