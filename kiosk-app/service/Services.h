#pragma once

#include "ApiError.h"
#include "HttpMethod.h"
#include "utils/ui/UiServices.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>

class AppDatabase;
class SecretStore;
struct SyncJobDB;

Q_DECLARE_LOGGING_CATEGORY(lcService)

// A successful answer (status 200..299) with its raw body.
struct ApiResponse {
    int statusCode = 0;
    QByteArray body;
    // The body as a JSON object; throws JsonReadError when it is not one.
    [[nodiscard]] QJsonObject object() const;
};

// What a caller may add to one request.
struct RequestOptions {
    // Query parameters, in order; keys and values are encoded here.
    QList<QPair<QString, QString>> params;
    // JSON text of the body, sent with POST and PUT only.
    std::optional<QByteArray> payload;
    bool suppressErrorToast = false;
    ToastPosition toastPosition = ToastPosition::Bottom;
};

// How one offline sync request ended when it did not throw.
struct SyncOutcome {
    enum class Kind {
        Synced,   // 200: the job was deleted
        Kept,     // another success status: the job stays queued
        TimedOut, // no answer in time: the job was not counted
    };
    Kind kind = Kind::Synced;
    std::optional<ApiResponse> response;
};

// The kiosk's client for its backend. All requests share one network manager; each reads the access
// token afresh, and the token goes only to the backend's own origin.
class Services : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr std::chrono::milliseconds kTransferTimeout{30000};
    // Store profiles and menus of large stores run to several MiB, so the backend gets more room
    // than other peers.
    static constexpr qint64 kMaxReplyBytes = 8 * 1024 * 1024;
    static inline const QString kAccessToken = QStringLiteral("accessToken");

    // `ui` may be null (no toast, no navigation); the base address is `Constants::apiUri()`.
    Services(SecretStore &secrets, UiServices *ui,
             std::chrono::milliseconds transferTimeout = kTransferTimeout,
             qint64 maxReplyBytes = kMaxReplyBytes, Clock clock = {}, QObject *parent = nullptr);

    // "/a/b/c" from its segments, each percent-encoded as one segment.
    [[nodiscard]] static QString path(std::initializer_list<QString> segments);

    // Sends one request. A failure with a response toasts "<status>: <reason>" (3 s) unless suppressed,
    // and a 403 from the backend signs out to "/login"; then the ApiError propagates. A failure
    // without a response propagates without a toast.
    QCoro::Task<ApiResponse> asyncRequest(HttpMethod method, QString path, RequestOptions options = {});
    // As asyncRequest, the body read as a JSON object (JsonReadError when it is not one).
    QCoro::Task<QJsonObject> requestObject(HttpMethod method, QString path, RequestOptions options = {});

    // Sends one queued sync job (the job's stored payload unless `payload` is given) and keeps the
    // job's bookkeeping: deleted on 200, counted on a failure (FAILED at the fifth), left alone on a
    // time-out. A counted failure propagates.
    QCoro::Task<SyncOutcome> offlineSyncRequest(HttpMethod method, QString path, AppDatabase &database,
                                                SyncJobDB job,
                                                std::optional<QByteArray> payload = std::nullopt);

    // The address a path resolves to: a path starting with "http" is used whole.
    [[nodiscard]] QUrl resolve(const QString &path, const QList<QPair<QString, QString>> &params = {}) const;
    [[nodiscard]] bool isBackendOrigin(const QUrl &url) const;
    [[nodiscard]] QNetworkAccessManager &network() { return m_network; }

private:
    QCoro::Task<ApiResponse> send(HttpMethod method, QUrl url, std::optional<QByteArray> body);
    static QString reasonOf(const QByteArray &body);

    SecretStore &m_secrets;
    UiServices *m_ui;
    std::chrono::milliseconds m_transferTimeout;
    qint64 m_maxReplyBytes;
    Clock m_clock;
    QNetworkAccessManager m_network;
};
