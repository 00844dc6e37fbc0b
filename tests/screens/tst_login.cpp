/*
 * Drives the sign-in screen from typed keys to the route it ends on. A test that signs in starts
 * its own ScreenHarness signed out, scripts the backend's replies with serveSignIn(), then types
 * and submits with fillAndSubmit() or key by key. The replies arrive asynchronously, so the checks
 * wait for a toast, a route or the end of the loading overlay before they read the recorded
 * requests, the secrets and the preferences. The store list model is checked by itself, with no
 * screen.
 */
#include "FakeBackend.h"
#include "ScreenHarness.h"
#include "l10n/LocalizedTexts.h"
#include "routes/login/StoreListModel.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QTest>

using testsupport::ScreenHarness;
// Lets a whole scripted reply be a column of the data table: QTest stores each cell by its meta
// type. The macro has to stand at global scope, ahead of the addColumn<FakeReply>() call.
Q_DECLARE_METATYPE(FakeReply)

// Staff sign-in on the real screen against the fake backend, typed on the kiosk's keyboard.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    // QTest pairs the two slots by the _data suffix: the table is filled first, then flows() runs
    // once per row, each time with a new harness.
    void flows_data();
    void flows();
    void pickerChoosesAStore();
    void passwordTypedOnOurKeyboard();
    void storeListModel();
};

namespace {
// A store record as the backend lists it. The id is what ends up in the storeId preference; the
// phone is the same for every store and no test reads it.
QJsonObject store(const QString &id, const QString &name) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("phone"), QStringLiteral("1")}};
}

// Scripts the three requests of one sign-in. Call it after start() and before the form is
// submitted. The sign-in reply and the store list are parameters because they decide the outcome:
// no store stays on /login, one goes to /home, two open /select_store.
void serveSignIn(FakeBackend &backend, const FakeReply &signIn, const QJsonArray &stores) {
    backend.on("POST", QStringLiteral("/account/login/username"), signIn);
    backend.on("GET", QStringLiteral("/account/"),
               FakeReply::json({{QStringLiteral("mobile"), QStringLiteral("0412")}}));
    backend.on("GET", QStringLiteral("/store/profile/admin"), FakeReply::records(stores));
}

// Types both fields through the text dialog and submits.
bool fillAndSubmit(ScreenHarness &h, const QString &mobile, const QString &password) {
    // Both fields open a dialog of the same name, so the first has to be gone before the second is
    // tapped; otherwise the wait for the dialog could be met by the one still closing.
    for (const auto &[field, text] : {std::pair{QStringLiteral("login.mobile"), mobile},
                                      std::pair{QStringLiteral("login.password"), password}}) {
        // An empty text leaves its field untouched, which is how the rows with an empty mobile or
        // password submit an incomplete form.
        if (text.isEmpty())
            continue;
        // The chain stops at the first step that fails, so nothing is typed when the dialog did
        // not open. The prefix is the part of the name that key items such as keyboard.key:q
        // share.
        if (!h.tap(field) || !h.waitForItem(QStringLiteral("dialog:TextEditingDialog")) ||
            !h.typeKeys(QStringLiteral("keyboard.key:"), text) ||
            !h.tap(QStringLiteral("textEditing.close")) ||
            !h.waitGone(QStringLiteral("dialog:TextEditingDialog")))
            return false;
    }
    // True means only that the form was submitted. What the sign-in leads to arrives later, and
    // the caller has to wait for it.
    return h.tap(QStringLiteral("login.submit"));
}
} // namespace

// Cells must be streamed in the order of the columns and with exactly their types, hence QString()
// and QStringLiteral instead of bare literals.
void TestLogin::flows_data() {
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("password");
    QTest::addColumn<FakeReply>("signIn");
    QTest::addColumn<int>("stores");
    QTest::addColumn<QString>("route"); // where the kiosk ends
    QTest::addColumn<QString>("toast"); // "" for none
    QTest::addColumn<int>("requests");  // sign-in requests sent
    const FakeReply ok = FakeReply::json({{QStringLiteral("accessToken"), QStringLiteral("tok-9")}});
    // The backend would accept this sign-in and offer one store, so 0 requests and the route
    // /login show that the form itself refuses, before anything is sent.
    QTest::newRow("empty mobile") << QString() << QStringLiteral("pw") << ok << 1 << QStringLiteral("/login")
                                  << QStringLiteral("Oops! can not submit.") << 0;
    QTest::newRow("empty password") << QStringLiteral("0412") << QString() << ok << 1
                                    << QStringLiteral("/login") << QStringLiteral("Oops! can not submit.")
                                    << 0;
    // The key: prefix marks a text to be looked up when the row runs, because the wording depends
    // on the language of the screen.
    QTest::newRow("no store") << QStringLiteral("0412") << QStringLiteral("pw") << ok << 0
                              << QStringLiteral("/login") << QStringLiteral("key:accountNotSetup") << 1;
    QTest::newRow("one store goes home") << QStringLiteral("0412") << QStringLiteral("pw") << ok << 1
                                         << QStringLiteral("/home") << QString() << 1;
    QTest::newRow("two stores open the picker") << QStringLiteral("0412") << QStringLiteral("pw") << ok << 2
                                                << QStringLiteral("/select_store") << QString() << 1;
    // The toast joins the HTTP status and the reason from the body: 403 with "denied" gives "403:
    // denied".
    QTest::newRow("403") << QStringLiteral("0412") << QStringLiteral("pw")
                         << FakeReply::json({{QStringLiteral("reason"), QStringLiteral("denied")}}, 403) << 1
                         << QStringLiteral("/login") << QStringLiteral("403: denied") << 1;
    QTest::newRow("500 with a reason")
        << QStringLiteral("0412") << QStringLiteral("pw")
        << FakeReply::json({{QStringLiteral("reason"), QStringLiteral("bad")}}, 500) << 1
        << QStringLiteral("/login") << QStringLiteral("500: bad") << 1;
}

void TestLogin::flows() {
    QFETCH(QString, mobile);
    QFETCH(QString, password);
    QFETCH(FakeReply, signIn);
    QFETCH(int, stores);
    QFETCH(QString, route);
    QFETCH(QString, toast);
    QFETCH(int, requests);
    ScreenHarness::Options options;
    options.signedIn = false;
    ScreenHarness h(options);
    QVERIFY(h.start());
    QJsonArray list;
    // Two stores give s1 "Store 1" and s2 "Store 2"; with 0 the list stays empty.
    for (int i = 1; i <= stores; ++i)
        list.append(store(i == 1 ? QStringLiteral("s1") : QStringLiteral("s%1").arg(i),
                          QStringLiteral("Store %1").arg(i)));
    serveSignIn(h.backend(), signIn, list);
    QVERIFY(h.waitForItem(QStringLiteral("/login")));
    QVERIFY(fillAndSubmit(h, mobile, password));
    // True for the two-store row alone, so the picture of this name is taken once instead of by
    // every row that submits a full form.
    if (mobile == QLatin1String("0412") && password == QLatin1String("pw") && requests == 1 && stores == 2)
        h.shot(QStringLiteral("/login"));
    // Cuts off the four characters of the marker: key:accountNotSetup looks up accountNotSetup.
    if (toast.startsWith(QLatin1String("key:"))) // in the screen's language
        toast = LocalizedTexts::instance()->byKey(toast.mid(4));
    if (!toast.isEmpty()) {
        QVERIFY(h.waitUntil([&] { return h.textOf(QStringLiteral("toastText")) == toast; }));
    }
    // Rows that stay on /login meet this at once, so for them it does not tell that the sign-in
    // has ended. The wait for the overlay below does.
    QVERIFY(h.waitForItem(route));
    QVERIFY(h.waitUntil([&] { return !h.root().overlay()->loading(); }));
    const auto sent = h.backend().requestsTo(QStringLiteral("/account/login/username"));
    QCOMPARE(sent.size(), requests);
    // Rows refused by the form have no request, and first() needs at least one.
    if (requests == 1) {
        // The leading 0 stays right after the prefix; the password goes only in the body.
        QCOMPARE(sent.first().body,
                 QByteArray(R"({"username":"+610412","password":"pw","principle":"MOBILE"})"));
    }
    if (route == QLatin1String("/select_store"))
        h.shot(QStringLiteral("/select_store"));
    if (mobile.isEmpty())
        h.shot(QStringLiteral("login_errors"));
    // A token is expected after one request answered with 200, whatever the stores are: the
    // no-store row keeps one although it stays on /login. The empty rows carry a good reply but
    // send nothing, so they expect none.
    const bool signedIn = signIn.status == 200 && requests == 1;
    QCOMPARE(h.secrets().get(AppRoot::kAccessToken).has_value(), signedIn);
    // With two stores nothing is chosen yet, so storeId is expected only when the single store led
    // straight to /home.
    QCOMPARE(h.preferences().getString(QStringLiteral("storeId")).has_value(),
             route == QLatin1String("/home"));
    QVERIFY(!h.preferences().keys().contains(QStringLiteral("password")));
    h.clearWarnings();
}

// The wanted store s1 is second in the list, so the check on storeId would fail if the picker just
// took the first entry.
void TestLogin::pickerChoosesAStore() {
    ScreenHarness::Options options;
    options.signedIn = false;
    ScreenHarness h(options);
    QVERIFY(h.start());
    serveSignIn(h.backend(), FakeReply::json({{QStringLiteral("accessToken"), QStringLiteral("tok-9")}}),
                {store(QStringLiteral("s9"), QStringLiteral("Other")),
                 store(QStringLiteral("s1"), QStringLiteral("Main"))});
    QVERIFY(fillAndSubmit(h, QStringLiteral("0412"), QStringLiteral("pw")));
    QVERIFY(h.waitForItem(QStringLiteral("/select_store")));
    // Close returns to the form; signing in again repeats all three requests.
    QVERIFY(h.tap(QStringLiteral("storePicker.close")));
    QVERIFY(h.waitForItem(QStringLiteral("/login")));
    // Nothing is typed again: the form has to keep both fields while the picker is open.
    QVERIFY(h.tap(QStringLiteral("login.submit")));
    QVERIFY(h.tap(QStringLiteral("storePicker.store:s1")));
    QVERIFY(h.waitForItem(QStringLiteral("/home")));
    QCOMPARE(h.preferences().getString(QStringLiteral("storeId")), QStringLiteral("s1"));
    // One request per submit, so the second sign-in fetches the stores anew.
    QCOMPARE(h.backend().requestsTo(QStringLiteral("/store/profile/admin")).size(), 2);
    // Home is the only page left on the stack; neither the form nor the picker lies beneath it to
    // go back to.
    QCOMPARE(h.root().navigator()->depth(), 1);
    h.clearWarnings();
}

void TestLogin::passwordTypedOnOurKeyboard() {
    ScreenHarness::Options options;
    options.signedIn = false;
    ScreenHarness h(options);
    QVERIFY(h.start());
    // The reply comes 300 ms late so that the overlay stays up long enough to be read. With no
    // stores, the sign-in ends without leaving for another route.
    serveSignIn(
        h.backend(),
        FakeReply::late(FakeReply::json({{QStringLiteral("accessToken"), QStringLiteral("tok-9")}}), 300),
        {});
    QVERIFY(h.waitForItem(QStringLiteral("/login")));
    QVERIFY(h.tap(QStringLiteral("login.mobile")));
    QVERIFY(h.typeKeys(QStringLiteral("keyboard.key:"), QStringLiteral("04")));
    // The space after +61 is for display; the request checked at the end carries +6104 without it.
    QCOMPARE(h.textOf(QStringLiteral("login.mobile.value")), QStringLiteral("+61 04"));
    QVERIFY(h.tap(QStringLiteral("textEditing.close")));
    QVERIFY(h.waitGone(QStringLiteral("dialog:TextEditingDialog")));

    // The field follows every key, masked, in the field and in the dialog alike.
    QVERIFY(h.tap(QStringLiteral("login.password")));
    QVERIFY(h.waitForItem(QStringLiteral("keyboard.key:q")));
    // The bullet that stands for one typed character, so the number of bullets tells the length.
    const QString dot(QChar(0x2022));
    QVERIFY(h.typeKeys(QStringLiteral("keyboard.key:"), QStringLiteral("s3")));
    QCOMPARE(h.textOf(QStringLiteral("login.password.value")), dot.repeated(2));
    // Shift is on for the c alone. The keys so far give s3C, then r and x, and backspace takes the
    // x away: s3Cr, four bullets.
    QVERIFY(h.tap(QStringLiteral("keyboard.shift")));
    QVERIFY(h.typeKeys(QStringLiteral("keyboard.key:"), QStringLiteral("c")));
    QVERIFY(h.tap(QStringLiteral("keyboard.shift")));
    QVERIFY(h.typeKeys(QStringLiteral("keyboard.key:"), QStringLiteral("rx")));
    QVERIFY(h.tap(QStringLiteral("keyboard.backspace")));
    QCOMPARE(h.textOf(QStringLiteral("login.password.value")), dot.repeated(4));
    QCOMPARE(h.textOf(QStringLiteral("textEditing.text")), dot.repeated(4));
    h.shot(QStringLiteral("TextEditingDialog_masked"));
    QVERIFY(h.tap(QStringLiteral("textEditing.close")));
    QVERIFY(h.waitGone(QStringLiteral("dialog:TextEditingDialog")));

    // Reopening starts from the text typed so far.
    QVERIFY(h.tap(QStringLiteral("login.password")));
    // Added to the kept s3Cr this makes s3Cr9, the password expected in the request.
    QVERIFY(h.typeKeys(QStringLiteral("keyboard.key:"), QStringLiteral("9")));
    QVERIFY(h.tap(QStringLiteral("textEditing.close")));
    QVERIFY(h.waitGone(QStringLiteral("dialog:TextEditingDialog")));

    QVERIFY(h.tap(QStringLiteral("login.submit")));
    // The overlay says what it waits for while the sign-in runs.
    QVERIFY(h.waitForItem(QStringLiteral("loadingStatus")));
    QCOMPARE(h.textOf(QStringLiteral("loadingStatus")),
             LocalizedTexts::instance()->byKey(QStringLiteral("syncingStoreData")));
    // The store request shows that the late reply was taken and the sign-in went on; after that
    // the overlay has to go.
    QVERIFY(h.waitUntil(
        [&] { return !h.backend().requestsTo(QStringLiteral("/store/profile/admin")).isEmpty(); }));
    QVERIFY(h.waitGone(QStringLiteral("loadingOverlay")));
    // On the screen the password shows as bullets, so the body is where its letters, case and
    // order are proved.
    const auto sent = h.backend().requestsTo(QStringLiteral("/account/login/username"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().body,
             QByteArray(R"({"username":"+6104","password":"s3Cr9","principle":"MOBILE"})"));
    h.clearWarnings();
}

void TestLogin::storeListModel() {
    StoreListModel model;
    // Attached before the first setStores(), so that it sees the model's change signals. In QtTest
    // mode a broken model rule fails this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    StoreThumbnail a{QStringLiteral("a"), QStringLiteral("http://x/a.png"), QStringLiteral("A"), {}};
    StoreThumbnail b{QStringLiteral("b"), std::nullopt, QStringLiteral("B"), {}};
    model.setStores({a, b});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(1), StoreListModel::NameRole).toString(), QStringLiteral("B"));
    // Store b has no logo; the role then gives an empty string.
    QCOMPARE(model.data(model.index(1), StoreListModel::LogoRole).toString(), QString());
    model.setStores({});
    QCOMPARE(model.rowCount(), 0);
}

// Unlike the guiless variant, this main sets up GUI support, which the screens need. The class is
// declared in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
