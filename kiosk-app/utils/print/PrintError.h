#pragma once

#include <stdexcept>
#include <string>

#include <QString>

// A document, generator or transport failure; its message is the text shown in logs.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
};
