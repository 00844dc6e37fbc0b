/*
 * Builds a LinklyCloudState against a fake cloud service, with its preferences, secrets, UI and
 * clock supplied by members that a test can read or change. The constructor starts the fake,
 * stores its secret if the rig is to be paired, and then creates the state. buy() runs a purchase,
 * and the bodies that the fake delivers go straight back into the state.
 */
#pragma once

#include "FakeLinklyCloud.h"
#include "RecordingUiServices.h"
#include "TaskRunner.h"
#include "states/LinklyCloudState.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

using namespace Qt::StringLiterals;

namespace linklytest {
inline const QString kVendor = u"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"_s;
inline const QString kApi = u"http://127.0.0.1:9/api"_s;

// The state against the fake service, its answers handed straight to the state.
struct Rig {
    explicit Rig(int speedUp = 200, bool paired = true, QString restBase = {}) {
        cloud.stepMs = 5;
        if (!cloud.start())
            qFatal("no port for the fake Linkly Cloud");
        // The lambda looks up state when it is called, so it can be set before state exists. A
        // body must not be delivered until the constructor has finished.
        cloud.deliver = [this](QByteArray body) {
            // Applied at once: the state awaits nothing while it applies a body.
            auto applied = state->handleFirestoreCallback(QString::fromUtf8(body));
        };
        if (paired)
            secrets.set(LinklyCloudState::kSecretKey, cloud.secret);
        LinklyCloudStateDeps deps;
        deps.preferences = &preferences;
        deps.secrets = &secrets;
        deps.ui = &ui;
        // A non-empty restBase sends the REST calls elsewhere, while authentication stays with the
        // fake.
        deps.addresses = {cloud.authBaseUrl(), restBase.isEmpty() ? cloud.restBaseUrl() : restBase, kVendor};
        deps.apiUri = [] {
            return kApi;
        };
        deps.storeId = [] {
            return u"store 1"_s;
        };
        // Reads the member at the time of the call, so a test moves the clock by assigning to now.
        deps.now = [this] {
            return now;
        };
        deps.timing.speedUp = speedUp;
        state = std::make_unique<LinklyCloudState>(std::move(deps));
    }
    // A prepared and started purchase of `amount` cents.
    void buy(qint64 amount = 1250) {
        runTask(state->preparePurchaseTxn());
        runTask(state->purchase(amount, &ui));
    }
    [[nodiscard]] QString status() const { return state->status(); }

    FakeLinklyCloud cloud;
    Preferences preferences;
    MemorySecretStore secrets;
    RecordingUiServices ui;
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12));
    // Declared last so that it is destroyed first, while the stores and the UI it points to still
    // exist.
    std::unique_ptr<LinklyCloudState> state;
};

inline QString payment(const QString &session, const QString &type, const QJsonObject &response) {
    return QString::fromUtf8(
        QJsonDocument(
            QJsonObject{{u"SessionId"_s, session}, {u"ResponseType"_s, type}, {u"Response"_s, response}})
            .toJson(QJsonDocument::Compact));
}
} // namespace linklytest
