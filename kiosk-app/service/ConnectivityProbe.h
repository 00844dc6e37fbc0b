#pragma once

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <chrono>

// Asks the installation's connectivity-check endpoint whether the Internet is reachable: only an
// HTTP 204 on "/generate_204" counts (a captive portal answers 200). Each check has a time-out and a
// check asked for while one runs is not sent.
class ConnectivityProbe : public QObject {
    Q_OBJECT
public:
    static inline const QString kConfigKey = QStringLiteral("CONNECTIVITY_CHECK_URL");
    static constexpr std::chrono::milliseconds kTimeout{2000};

    enum class Result { Online, Offline, Busy };

    // `baseUrl` empty: the installation setting "CONNECTIVITY_CHECK_URL" (none: every check is Busy,
    // so nothing is reported either way).
    explicit ConnectivityProbe(QString baseUrl = {}, std::chrono::milliseconds timeout = kTimeout,
                               QObject *parent = nullptr);

    [[nodiscard]] bool configured() const { return !m_baseUrl.isEmpty(); }
    [[nodiscard]] bool running() const { return m_running; }
    QCoro::Task<Result> check();

private:
    QString m_baseUrl;
    std::chrono::milliseconds m_timeout;
    QNetworkAccessManager m_network;
    bool m_running = false;
};
