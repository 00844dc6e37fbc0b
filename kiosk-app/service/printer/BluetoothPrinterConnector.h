#pragma once

// Created with the manager for completeness; no Bluetooth printer is driven on this platform,
// so nothing calls it.
class BluetoothPrinterConnector {};
