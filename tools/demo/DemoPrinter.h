#pragma once

#include "FakeNetworkPrinter.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

// A network printer that files each document it receives in a folder: the raw bytes (".bin") and
// a readable rendering (".txt": what the paper shows, then the decoded ESC/POS or TSPL commands).
class DemoPrinter {
public:
    DemoPrinter(QString name, const QHostAddress &address, quint16 port, QString folder);

    [[nodiscard]] quint16 port() const { return m_printer.port(); }
    [[nodiscard]] QString address() const { return m_address.toString(); }
    [[nodiscard]] const QStringList &files() const { return m_files; }

    // The readable rendering of one document.
    static QString render(const QByteArray &bytes);

private:
    void file(const QByteArray &bytes);

    QString m_name;
    QHostAddress m_address;
    QString m_folder;
    FakeNetworkPrinter m_printer;
    int m_count = 0;
    QStringList m_files;
};
