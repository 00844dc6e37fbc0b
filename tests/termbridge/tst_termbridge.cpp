// Termbridge end to end: the "payspi" channel over a real messenger hub, the plugin, and a fake
// card-terminal client on 127.0.0.1.
#include "FakeTerminalClient.h"
#include "MiniTest.h"
#include "PluginHarness.h"
#include "TerminalReplies.h"

#include "Termbridge.h"
#include "TerminalFrames.h"
#include "TerminalLink.h"

using namespace termbridgetest;
using embedder::EncodableList;
using embedder::EncodableMap;
using embedder::EncodableValue;
using embedder::MethodReply;
using Fake = FakeTerminalClient;
using payspi::TerminalFrames;

namespace {

// Handed to the harness as a plain function, which calls it with the host's registrar to set up
// the plugin.
void registerTermbridge(VxRegistrar *registrar) {
    payspi::Termbridge::RegisterWithRegistrar(embedder::PluginRegistrar::forHandle(registrar));
}

// One fake client and one plugin host for a case. The constructor body runs after both members
// exist, so the port is set after the plugin has registered but before a case can make its first
// call.
struct Setup {
    explicit Setup(std::vector<Fake::Step> script)
        : fake(std::move(script)) {
        // TerminalLink is shared by the whole process, so each new Setup overrides the port that
        // the previous case left behind.
        payspi::TerminalLink::instance().setPortForTesting(fake.port());
    }
    // Declared before the harness so that it is destroyed after it: the plugin lets go of its
    // connection while the client still exists.
    Fake fake;
    PluginHarness h{&registerTermbridge};

    // Returns true once a logon has ended, whether it succeeded or not, so a case still has to
    // check the statuses. It sends "init" first because "pair" without it fails.
    bool pair() {
        h.call("init", EncodableMap{});
        h.call("pair");
        // The finished report is followed by its status; wait for both.
        return h.pumpUntil([this] {
            // Starts as false on each poll because the arrivals are walked again from the
            // beginning. A status ahead of the finished report, such as PAIRED_CONNECTING,
            // therefore does not end the wait.
            bool finished = false;
            for (const auto &a : h.arrivals()) {
                if (a.method == "pairingFlowStateChanged" && flag(a.argument, "finished"))
                    finished = true;
                else if (finished && a.method == "statusChanged")
                    return true;
            }
            return false;
        });
    }
    // The amount is an int32_t on purpose, as the plugin refuses a wider or textual amount with
    // INVALID_ARGUMENTS.
    EncodableValue purchaseArgs(int32_t cents, const std::string &ref = "tx-0001") {
        return EncodableMap{{"posRefId", ref},
                            {"purchaseAmount", cents},
                            {"tipAmount", int32_t(0)},
                            {"cashoutAmount", int32_t(0)},
                            {"promptForCashout", false}};
    }
    std::vector<PluginHarness::Arrival> tx() { return h.events("txFlowStateChanged"); }
    std::vector<std::string> statuses() {
        std::vector<std::string> out;
        // A status that is not text is listed as "<not text>", so it spoils the comparison in the
        // case instead of being dropped or dereferenced as null.
        for (const auto &e : h.events("statusChanged"))
            out.push_back(e.argument.as<std::string>() ? *e.argument.as<std::string>() : "<not text>");
        return out;
    }
};

// The shortest script that gets a link logged on; cases append the steps of their transaction to
// it.
std::vector<Fake::Step> logonOk() {
    return {Fake::read(), Fake::send(result('G', true, "LOGON OK"))};
}

std::vector<Fake::Step> operator+(std::vector<Fake::Step> a, const std::vector<Fake::Step> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Returns a reference into the event, so the event has to outlive its use. When the response or
// its data is absent the reference is to a static null value, which lets callers look up entries
// without checking first.
const EncodableValue &responseData(const EncodableValue &event) {
    static const EncodableValue none;
    const auto *response = entry(event, "response");
    const auto *data = response ? entry(*response, "data") : nullptr;
    return data ? *data : none;
}

// Compares kind and value together, so an error reply that happens to carry the same value does
// not count.
bool isSuccess(const MethodReply &r, const EncodableValue &value) {
    return r.kind == MethodReply::Kind::Success && r.value == value;
}

} // namespace

// All rows run in order against one plugin whose link never connects, so state carries over from
// row to row. The empty script is enough because nothing is expected to reach the client.
TEST_CASE("method table: reply kind and text of every row") {
    Setup s({});
    struct Row {
        const char *method;
        EncodableValue args;
        MethodReply::Kind kind;
        EncodableValue value; // success value
        std::string code;     // error code
    };
    using K = MethodReply::Kind;
    // Method names are case-sensitive, as "Start" shows. The amount 1 << 40 has to be refused and
    // not cut down: its low 32 bits are all zero, so a cut would turn it into a purchase of 0.
    const std::vector<Row> rows = {
        {"start", {}, K::Success, "Socket connected.", ""},
        {"init", EncodableMap{{"posId", EncodableValue()}, {"secrets", EncodableValue()}}, K::Success,
         "Socket initialised.", ""},
        {"setPosId", EncodableMap{{"posId", "P1"}}, K::Success, int32_t(0), ""},
        {"setSerialNumber", EncodableMap{{"serialNumber", "S"}}, K::Success, int32_t(0), ""},
        {"setEftposAddress", EncodableMap{{"address", "a"}}, K::Success, int32_t(0), ""},
        {"setPosInfo", {}, K::Success, int32_t(0), ""},
        {"ackFlowEndedAndBackToIdle", {}, K::Success, int32_t(0), ""},
        {"pairingConfirmCode", {}, K::Success, int32_t(0), ""},
        {"pairingCancel", {}, K::Success, int32_t(0), ""},
        {"setPromptForCustomerCopyOnEftpos", EncodableMap{{"promptForCustomerCopyOnEftpos", false}},
         K::Success, int32_t(0), ""},
        {"setSignatureFlowOnEftpos", EncodableMap{{"signatureFlowOnEftpos", false}}, K::Success, int32_t(0),
         ""},
        {"submitAuthCode", {}, K::Success, int32_t(12345), ""},
        {"getDeviceSN", {}, K::Success, "aaaa-bbbb-cccc", ""},
        {"cancelTransaction", {}, K::Success, "Cancellation attempted.", ""},
        {"unpair", {}, K::Success, "Successfully cancelled.", ""},
        {"initiateGetLastTx", {}, K::Error, {}, "Get last transaction failed."},
        {"dispose", {}, K::NotImplemented, {}, ""},
        {"setTenantCode", EncodableMap{{"tenantCode", "t"}}, K::NotImplemented, {}, ""},
        {"getTenantsList", EncodableMap{{"apiKey", "k"}, {"countryCode", "AU"}}, K::NotImplemented, {}, ""},
        {"Start", {}, K::NotImplemented, {}, ""},
        // Missing or mistyped arguments start nothing.
        {"initiatePurchaseTx",
         EncodableMap{{"posRefId", "r"}, {"purchaseAmount", "12"}, {"cashoutAmount", int32_t(0)}},
         K::Error,
         {},
         "INVALID_ARGUMENTS"},
        {"initiatePurchaseTx",
         EncodableMap{{"posRefId", "r"}, {"purchaseAmount", int64_t(1) << 40}, {"cashoutAmount", int32_t(0)}},
         K::Error,
         {},
         "INVALID_ARGUMENTS"},
        {"initiatePurchaseTx",
         EncodableMap{{"purchaseAmount", int32_t(1)}, {"cashoutAmount", int32_t(0)}},
         K::Error,
         {},
         "INVALID_ARGUMENTS"},
        {"initiatePurchaseTx", EncodableList{}, K::Error, {}, "INVALID_ARGUMENTS"},
        {"initiateRefundTx", EncodableMap{{"posRefId", "r"}}, K::Error, {}, "INVALID_ARGUMENTS"},
        {"initiateSettleTx", EncodableMap{{"id", int32_t(3)}}, K::Error, {}, "INVALID_ARGUMENTS"},
    };
    // For an error only the code is compared, because the text the app is meant to see travels
    // there.
    for (const auto &row : rows) {
        const auto reply = s.h.call(row.method, row.args);
        CHECK_ROW(row.method, reply.kind == row.kind);
        if (row.kind == K::Success)
            CHECK_ROW(row.method, reply.value == row.value);
        if (row.kind == K::Error)
            CHECK_ROW(row.method, reply.code == row.code);
    }
    // Gives late events time to arrive, as the counts below are also meant to show that nothing
    // more was sent.
    s.h.settle();
    // Only "unpair" and the last-transaction request (nothing to send on) report; the refused flows
    // produced no event and no connection.
    CHECK_EQ(s.tx().size(), size_t(1));
    CHECK(!s.tx().empty() && text(s.tx()[0].argument, "displayMessage") == "ERROR: send failed: -1");
    // "unpair", then the failed send of the last-transaction request.
    CHECK(s.statuses() == (std::vector<std::string>{"UNPAIRED", "UNPAIRED"}));
    // The fake was listening on the configured port the whole time, so zero means that no row
    // tried to connect.
    CHECK_EQ(s.fake.connections(), 0);
}

TEST_CASE("signature decision before any transaction carries empty type and posRefId") {
    Setup s({});
    // The reply says that the decision was taken, not that it was sent; the failed send shows only
    // in the event that follows.
    CHECK(
        isSuccess(s.h.call("acceptSignature", EncodableMap{{"accepted", true}}), "Signature processs done."));
    CHECK(s.h.waitForEvents("txFlowStateChanged", 1));
    const auto ev = s.tx();
    if (!ev.empty()) {
        // Nothing to send on: the decision fails as a send does.
        CHECK_EQ(text(ev[0].argument, "type"), std::string());
        CHECK_EQ(text(ev[0].argument, "posRefId"), std::string());
        CHECK_EQ(text(ev[0].argument, "displayMessage"), std::string("ERROR: send failed: -1"));
        // The report carries 100 although no transaction has been started, so the figure does not
        // come from a request.
        CHECK(*entry(ev[0].argument, "amountCents") == EncodableValue(int32_t(100)));
        CHECK(flag(ev[0].argument, "finished"));
    }
    CHECK(s.h.waitForEvents("statusChanged", 1));
    CHECK(s.statuses() == std::vector<std::string>{"UNPAIRED"});
}

TEST_CASE("pair with nobody listening: one failure report and one UNPAIRED") {
    Setup s({});
    // Has to follow the Setup, whose constructor has just pointed the link at the fake's port.
    payspi::TerminalLink::instance().setPortForTesting(Fake::unusedPort());
    CHECK(isSuccess(s.h.call("init"), "Socket initialised."));
    // The reply is the same as for a logon that works. The outcome is told only by the pairing
    // report and the status.
    CHECK(isSuccess(s.h.call("pair"), "Successfully logged on."));
    CHECK(s.h.waitForFinished("pairingFlowStateChanged"));
    // Without this wait a second report or status could arrive after the counts and go unnoticed.
    s.h.settle();
    const auto pairing = s.h.events("pairingFlowStateChanged");
    CHECK_EQ(pairing.size(), size_t(1));
    if (!pairing.empty()) {
        CHECK_EQ(text(pairing[0].argument, "message"), std::string("ERROR: Unable to connect to server"));
        CHECK(!flag(pairing[0].argument, "successful"));
    }
    CHECK(s.statuses() == std::vector<std::string>{"UNPAIRED"});
}

// The fake is listening and its port is set, so the failure comes from the skipped "init" and not
// from the network. It is reported like other failed logons, with one UNPAIRED.
TEST_CASE("pair before init fails cleanly") {
    Setup s({});
    CHECK(isSuccess(s.h.call("pair"), "Successfully logged on."));
    CHECK(s.h.waitForFinished("pairingFlowStateChanged"));
    CHECK(s.h.waitForEvents("statusChanged", 1));
    s.h.settle();
    CHECK(s.statuses() == std::vector<std::string>{"UNPAIRED"});
}

TEST_CASE("logon outcomes") {
    struct Row {
        const char *name;
        std::vector<Fake::Step> script;
        std::vector<std::string> messages; // every pairing message in order
        std::vector<std::string> statuses;
        std::vector<std::string> frames; // what the client received
    };
    // Each report to the app has its own status, while an acknowledged receipt gives neither. The
    // third argument of display() asks for a confirmation, which the plugin answers with the OK
    // key by itself.
    const std::vector<Row> rows = {
        {"logged on", logonOk(), {"Connected!"}, {"PAIRED_CONNECTED"}, {TerminalFrames::logon()}},
        {"display asking confirmation, then logged on",
         {Fake::read(), Fake::send(display("LOGON IN PROGRESS", false, true)), Fake::read(),
          Fake::send(result('G', true, "OK"))},
         {"Connecting...", "Connected!"},
         {"PAIRED_CONNECTING", "PAIRED_CONNECTED"},
         {TerminalFrames::logon(), TerminalFrames::okKey()}},
        {"receipt acknowledged during logon",
         {Fake::read(), Fake::send(receipt("LOGON RECEIPT")), Fake::read(),
          Fake::send(result('G', true, "OK"))},
         {"Connected!"},
         {"PAIRED_CONNECTED"},
         {TerminalFrames::logon(), TerminalFrames::receiptAck()}},
        {"refused: words run together",
         {Fake::read(), Fake::send(result('G', false, "LOGON      FAILED  "))},
         {"ERROR: LOGONFAILED"},
         {"UNPAIRED"},
         {TerminalFrames::logon()}},
        {"no start flag",
         {Fake::read(), Fake::send("garbage")},
         {"ERROR: STRAT_FLAG does not match!"},
         {"UNPAIRED"},
         {TerminalFrames::logon()}},
        {"client closes: report, then the teardown's UNPAIRED",
         {Fake::read(), Fake::close()},
         {"ERROR: Connection closed"},
         {"UNPAIRED", "UNPAIRED"},
         {TerminalFrames::logon()}},
    };
    for (const auto &row : rows) {
        Setup s(row.script);
        // True for the refused rows as well, since pair() waits only for the logon to end.
        CHECK_ROW(row.name, s.pair());
        s.h.settle();
        std::vector<std::string> messages;
        for (const auto &e : s.h.events("pairingFlowStateChanged"))
            messages.push_back(text(e.argument, "message"));
        CHECK_ROW(row.name, messages == row.messages);
        CHECK_ROW(row.name, s.statuses() == row.statuses);
        // The full list is compared, so an extra or repeated frame fails the row just as a lost
        // one does.
        CHECK_ROW(row.name, s.fake.frames() == row.frames);
    }
}

TEST_CASE("approved purchase with receipts; the reply comes before the flow's events") {
    const std::string customerCopy = "CUSTOMER COPY\nTOTAL AUD 12.50\nAPPROVED";
    // The merchant receipt comes first and the customer copy second. The plugin has to acknowledge
    // each before the fake goes on, hence a read after every receipt.
    Setup s(logonOk() + std::vector<Fake::Step>{Fake::read(), Fake::send(display("PRESENT CARD", true)),
                                                Fake::send(receipt("MERCHANT", 'M')), Fake::read(),
                                                Fake::send(receipt(customerCopy)), Fake::read(),
                                                Fake::send(result('M', true, "APPROVED"))});
    CHECK(s.pair());
    // Clears the logon's arrivals, so the first entry checked below is the answer to the purchase
    // call.
    s.h.clear();
    // The reference has 19 characters. The app gets all of them back in its events, while the
    // frame to the terminal carries the first 16, "0123456789abcdef".
    CHECK(isSuccess(s.h.call("initiatePurchaseTx", s.purchaseArgs(1250, "0123456789abcdefXYZ")),
                    "Purchase initiated."));
    CHECK(s.h.waitForFinished("txFlowStateChanged"));
    const auto &all = s.h.arrivals();
    CHECK(!all.empty() && all.front().kind == PluginHarness::Arrival::Reply);

    const auto ev = s.tx();
    // The two receipts cause no events of their own, which leaves one for the display and one for
    // the result.
    CHECK_EQ(ev.size(), size_t(2));
    if (ev.size() == 2) {
        // A display text comes through 39 characters wide and a result text 20 wide, trailing
        // blanks included.
        CHECK_EQ(text(ev[0].argument, "displayMessage"), pad("PRESENT CARD", 39));
        CHECK(!flag(ev[0].argument, "finished"));
        const auto &last = ev[1].argument;
        CHECK_EQ(text(last, "posRefId"), std::string("0123456789abcdefXYZ"));
        CHECK_EQ(text(last, "type"), std::string("PURCHASE"));
        CHECK_EQ(text(last, "success"), std::string("SUCCESS"));
        CHECK_EQ(text(last, "displayMessage"), pad("APPROVED", 20));
        CHECK(flag(last, "finished") && !flag(last, "requestSent") && !flag(last, "awaitingGltResponse"));
        // Still 100 for a purchase of 1250; the real amount is checked in the frame below.
        CHECK(*entry(last, "amountCents") == EncodableValue(int32_t(100)));
        // Both keys are present with a null value. The app's reader can tell null from absent, so
        // the entries have to be there.
        CHECK(entry(last, "requestTime")->isNull() && entry(last, "request")->isNull());
        // Of the two receipts the customer copy is the one reported, with its line breaks kept.
        CHECK_EQ(text(responseData(last), "customer_receipt"), customerCopy);
        CHECK_EQ(text(responseData(last), "host_response_text"), pad("APPROVED", 20));
        CHECK_EQ(text(*entry(last, "signatureRequiredMessage"), "receiptToSign"), std::string());
        // The count guards against further entries slipping into the response unnoticed.
        CHECK_EQ(entry(last, "response")->as<EncodableMap>()->size(), size_t(3));
    }
    const auto frames = s.fake.frames();
    CHECK_EQ(frames.size(), size_t(4));
    if (frames.size() == 4) {
        // The builder returns an optional, which holds a frame here because 1250 is within range.
        const std::string expected = *TerminalFrames::purchase(0, 1250, "0123456789abcdef");
        CHECK_EQ(frames[1], expected);
        CHECK_EQ(frames[2], TerminalFrames::receiptAck());
        CHECK_EQ(frames[3], TerminalFrames::receiptAck());
    }
    // The link stays logged on for the next transaction.
    CHECK(s.statuses().empty());
}

TEST_CASE("declined purchase keeps the terminal's text; no receipt gives a null customer receipt") {
    Setup s(logonOk() +
            std::vector<Fake::Step>{Fake::read(), Fake::send(result('M', false, "DECLINED  51"))});
    CHECK(s.pair());
    // 999999999 is the largest amount that fills the frame's nine digits; one more is refused, as
    // a later case shows.
    s.h.call("initiatePurchaseTx", s.purchaseArgs(999999999));
    CHECK(s.h.waitForFinished("txFlowStateChanged"));
    const auto ev = s.tx();
    CHECK_EQ(ev.size(), size_t(1));
    if (!ev.empty()) {
        CHECK_EQ(text(ev[0].argument, "success"), std::string("FAILED"));
        // The 12 characters of "DECLINED  51" are filled up with 8 blanks to 20, and the double
        // blank inside stays, unlike in the text of a refused logon.
        CHECK_EQ(text(ev[0].argument, "displayMessage"), std::string("DECLINED  51        "));
        // The entry exists and is null, which is not the same as the refund's response, where the
        // key is absent.
        CHECK(entry(responseData(ev[0].argument), "customer_receipt")->isNull());
    }
    // The second frame is the purchase, after the logon. Its amount takes the nine characters from
    // offset 21.
    CHECK(s.fake.waitForFrames(2) && s.fake.frames()[1].substr(21, 9) == "999999999");
}

TEST_CASE("signature prompt and decision keys") {
    struct Row {
        const char *name;
        bool accept;
        std::string key;
    };
    const std::vector<Row> rows = {{"accepted", true, TerminalFrames::acceptKey()},
                                   {"declined", false, TerminalFrames::declineKey()}};
    for (const auto &row : rows) {
        // The receipt goes out before the prompt, because its text is what the app is asked to
        // show for signing.
        Setup s(logonOk() + std::vector<Fake::Step>{Fake::read(), Fake::send(receipt("SIGN HERE")),
                                                    Fake::read(), Fake::send(display("SIGNATURE OK?")),
                                                    Fake::read(),
                                                    Fake::send(result('M', row.accept, "DONE"))});
        CHECK_ROW(row.name, s.pair());
        s.h.call("initiatePurchaseTx", s.purchaseArgs(100));
        // One signature display gives two events: the display itself, then the request for a
        // decision at index 1.
        CHECK_ROW(row.name, s.h.waitForEvents("txFlowStateChanged", 2));
        auto ev = s.tx();
        if (ev.size() >= 2) {
            CHECK_ROW(row.name, flag(ev[1].argument, "awaitingSignatureCheck"));
            CHECK_ROW(row.name, text(ev[1].argument, "displayMessage") == "Please confirm signature");
            // Until the decision is made the outcome is neither SUCCESS nor FAILED.
            CHECK_ROW(row.name, text(ev[1].argument, "success") == "UNKNOWN");
            CHECK_ROW(row.name, text(*entry(ev[1].argument, "signatureRequiredMessage"), "receiptToSign") ==
                                    "SIGN HERE");
        }
        const auto reply = s.h.call("acceptSignature", EncodableMap{{"accepted", row.accept}});
        CHECK_ROW(row.name, isSuccess(reply, "Signature processs done."));
        CHECK_ROW(row.name, s.h.waitForFinished("txFlowStateChanged"));
        ev = s.tx();
        // The decision's report and the terminal's answer to the key may arrive in either order.
        size_t processed = 0;
        for (const auto &e : ev)
            processed += text(e.argument, "displayMessage") == "Signature processed" ? 1 : 0;
        // The four are the display, the request for a decision, the "Signature processed" report
        // and the terminal's result. They are counted instead of compared by position because the
        // last two can swap.
        CHECK_ROW(row.name, ev.size() == 4 && processed == 1);
        const auto frames = s.fake.frames();
        // The key is the fourth frame, after the logon, the purchase and the receipt's
        // acknowledgement.
        CHECK_ROW(row.name, frames.size() == 4 && frames[3] == row.key);
    }
}

// The text is the same as in the signature case; only the confirmation flag differs. It makes the
// plugin send the OK key without asking the app, so there are two events, the display and the
// result, and no request for a decision.
TEST_CASE("confirmation display is answered with the OK key and no signature prompt") {
    Setup s(logonOk() + std::vector<Fake::Step>{Fake::read(),
                                                Fake::send(display("SIGNATURE OK?", false, true)),
                                                Fake::read(), Fake::send(result('M', true, "APPROVED"))});
    CHECK(s.pair());
    s.h.call("initiatePurchaseTx", s.purchaseArgs(100));
    CHECK(s.h.waitForFinished("txFlowStateChanged"));
    CHECK_EQ(s.tx().size(), size_t(2));
    CHECK(s.fake.frames().size() == 3 && s.fake.frames()[2] == TerminalFrames::okKey());
}

TEST_CASE("cancel with and without the cancel key offered") {
    struct Row {
        const char *name;
        bool offered;
    };
    // The row decides what the display offers, and the plugin's answer to the cancel call is the
    // same either way. Only the frames and events tell whether something was sent.
    for (const Row row : {Row{"offered", true}, Row{"not offered", false}}) {
        Setup s(logonOk() +
                std::vector<Fake::Step>{Fake::read(), Fake::send(display("PRESENT CARD", row.offered)),
                                        Fake::read(), Fake::send(result('M', false, "CANCELLED"))});
        CHECK_ROW(row.name, s.pair());
        s.h.call("initiatePurchaseTx", s.purchaseArgs(100));
        CHECK_ROW(row.name, s.h.waitForEvents("txFlowStateChanged", 1));
        CHECK_ROW(row.name, isSuccess(s.h.call("cancelTransaction"), "Cancellation attempted."));
        if (row.offered) {
            CHECK_ROW(row.name, s.h.waitForFinished("txFlowStateChanged"));
            const auto ev = s.tx();
            // The cancel report and the terminal's answer to the key may arrive in either order.
            size_t cancelling = 0;
            for (const auto &e : ev)
                cancelling += flag(e.argument, "attemptingToCancel") ? 1 : 0;
            // The three are the display, the cancel report and the terminal's result. Only the
            // cancel report has attemptingToCancel set.
            CHECK_ROW(row.name, ev.size() == 3 && cancelling == 1);
            CHECK_ROW(row.name, s.fake.frames().size() == 3 && s.fake.frames()[2] == TerminalFrames::okKey());
        } else {
            // The checks below are about things that must not happen, so events get time to arrive
            // first.
            s.h.settle();
            CHECK_ROW(row.name, s.tx().size() == 1);
            // Just the logon and the purchase: with no key on offer the cancellation sends nothing
            // and the purchase goes on.
            CHECK_ROW(row.name, s.fake.frames().size() == 2);
            // The fake is still waiting for a key that will not come. Closing the connection ends
            // the flow, which must then send its finished report.
            s.fake.hangUp();
            CHECK_ROW(row.name, s.h.waitForFinished("txFlowStateChanged"));
        }
    }
}

TEST_CASE("failures mid-flow end in a finished failure report") {
    struct Row {
        const char *name;
        // Joined behind the logon and one read, so these steps start when the purchase frame has
        // arrived.
        std::vector<Fake::Step> afterPurchase;
        std::string message;
        std::vector<std::string> statuses;
    };
    // Only the rows in which the connection closes expect UNPAIRED. A display too short to use and
    // a frame of unknown kind are passed over, and so is a 'P' result, which belongs to a
    // settlement; the flow ends with the next frame or event that does count.
    const std::vector<Row> rows = {
        {"client closes",
         {Fake::send(display("PRESENT CARD")), Fake::close()},
         "ERROR: Connection closed",
         {"UNPAIRED"}},
        {"reply without start flag", {Fake::send("?0057S")}, "ERROR: STRAT_FLAG does not match!", {}},
        {"short display, then close",
         {Fake::send("#0013S00000AB"), Fake::close()},
         "ERROR: Connection closed",
         {"UNPAIRED"}},
        {"unknown kind ignored, then declined",
         {Fake::send(framed("Q0")), Fake::send(result('P', true, "NOT OURS")),
          Fake::send(result('M', false, "NO"))},
         pad("NO", 20),
         {}},
    };
    for (const auto &row : rows) {
        Setup s(logonOk() + std::vector<Fake::Step>{Fake::read()} + row.afterPurchase);
        CHECK_ROW(row.name, s.pair());
        // Removes the PAIRED_CONNECTED of the logon, so the statuses compared are those of the
        // failure alone.
        s.h.clear();
        s.h.call("initiatePurchaseTx", s.purchaseArgs(100));
        CHECK_ROW(row.name, s.h.waitForFinished("txFlowStateChanged"));
        s.h.settle();
        const auto ev = s.tx();
        // The last event is taken because rows with a display have an earlier one that is not the
        // outcome.
        CHECK_ROW(row.name, !ev.empty() && text(ev.back().argument, "displayMessage") == row.message);
        CHECK_ROW(row.name, !ev.empty() && text(ev.back().argument, "success") == "FAILED");
        CHECK_ROW(row.name, s.statuses() == row.statuses);
    }
}

TEST_CASE("a purchase after a failed send fails at once") {
    // The steps after the logon are not reached, because "unpair" ends the connection before a
    // purchase frame can go out.
    Setup s(logonOk() + std::vector<Fake::Step>{Fake::read(), Fake::send(display("SIGNATURE?"))});
    CHECK(s.pair());
    CHECK(isSuccess(s.h.call("unpair"), "Successfully cancelled."));
    s.h.call("initiatePurchaseTx", s.purchaseArgs(100));
    CHECK(s.h.waitForFinished("txFlowStateChanged"));
    // Nothing has been cleared since the logon, so its status counts as the first of the three.
    CHECK(s.h.waitForEvents("statusChanged", 3));
    const auto ev = s.tx();
    CHECK(!ev.empty() && text(ev.back().argument, "displayMessage") == "ERROR: send failed: -1");
    // Only the logon frame reached the client, which shows that the purchase did not open a new
    // connection.
    CHECK_EQ(s.fake.frames().size(), size_t(1));
    // The logon, "unpair", then the failed send.
    CHECK(s.statuses() == (std::vector<std::string>{"PAIRED_CONNECTED", "UNPAIRED", "UNPAIRED"}));
}

TEST_CASE("an amount beyond the field is never sent") {
    Setup s(logonOk());
    CHECK(s.pair());
    // The amount has ten digits where the frame has room for nine. The call is accepted all the
    // same, and the refusal comes as a finished event.
    CHECK(isSuccess(s.h.call("initiatePurchaseTx", s.purchaseArgs(1000000000)), "Purchase initiated."));
    CHECK(s.h.waitForFinished("txFlowStateChanged"));
    CHECK(text(s.tx().back().argument, "displayMessage") == "ERROR: amount out of range");
    s.h.settle();
    // Checked after a pause, so a frame sent late would be counted too; the one expected is the
    // logon.
    CHECK_EQ(s.fake.frames().size(), size_t(1));
}

TEST_CASE("refund and settlement") {
    // One connection serves both flows. The refund uses the steps up to "REFUNDED". In the
    // settlement the 'M' result must be passed over, because only a 'P' result ends that flow.
    Setup s(logonOk() + std::vector<Fake::Step>{Fake::read(), Fake::send(receipt("REFUND COPY")),
                                                Fake::read(), Fake::send(result('M', true, "REFUNDED")),
                                                Fake::read(), Fake::send(display("SETTLING", true, true)),
                                                Fake::read(), Fake::send(result('M', true, "NOT OURS")),
                                                Fake::send(result('P', false, "SETTLE FAIL"))});
    CHECK(s.pair());
    CHECK(isSuccess(
        s.h.call("initiateRefundTx", EncodableMap{{"refundAmount", int32_t(700)}, {"posRefId", "rf-1"}}),
        "Refund initiated."));
    CHECK(s.h.waitForFinished("txFlowStateChanged"));
    auto ev = s.tx();
    // The first event comes from the plugin when it starts the refund, and the second from the
    // terminal's result. The receipt in between is acknowledged without an event.
    CHECK(ev.size() == 2 && text(ev[0].argument, "displayMessage") == "Refund initiated");
    for (const auto &e : ev) {
        CHECK_EQ(text(e.argument, "posRefId"), std::string("rf-1"));
        CHECK_EQ(text(e.argument, "type"), std::string("REFUND"));
    }
    // A refund reports its receipt under merchant_receipt and leaves the customer_receipt key out
    // altogether, so the lookup two lines down gives a null pointer and not a null value.
    CHECK_EQ(text(responseData(ev.back().argument), "merchant_receipt"), std::string("REFUND COPY"));
    CHECK_EQ(text(responseData(ev.back().argument), "host_response_code"), std::string("001"));
    CHECK(entry(responseData(ev.back().argument), "customer_receipt") == nullptr);

    s.h.clear();
    CHECK(isSuccess(s.h.call("initiateSettleTx", EncodableMap{{"id", "s"}}), "Settlement initiated"));
    CHECK(s.h.waitForFinished("txFlowStateChanged"));
    ev = s.tx();
    // The three are the start of the settlement, the display and the result.
    CHECK(ev.size() == 3 && text(ev[0].argument, "displayMessage") == "Settlement initiated");
    // A settlement brings no reference of its own, and the "id" argument does not become one, so
    // the refund's "rf-1" is still reported.
    CHECK(text(ev.back().argument, "type") == "SETTLE" && text(ev.back().argument, "posRefId") == "rf-1");
    CHECK(text(ev.back().argument, "success") == "FAILED");
    // The refund's receipt must not turn up again in the settlement's response, even though the
    // reference is carried over.
    CHECK(entry(responseData(ev.back().argument), "merchant_receipt")->isNull());
    const auto frames = s.fake.frames();
    const std::string refundFrame = *TerminalFrames::refund(700, "rf-1");
    // The five frames are the logon, the refund, the receipt's acknowledgement, the settlement and
    // the OK key that answers the confirmation display.
    CHECK(frames.size() == 5 && frames[1] == refundFrame && frames[2] == TerminalFrames::receiptAck());
    CHECK(frames.size() == 5 && frames[3] == TerminalFrames::settlement() &&
          frames[4] == TerminalFrames::okKey());
}

TEST_CASE("last transaction: the whole reply on success, an error otherwise") {
    const std::string last = result('N', true, "LAST OK");
    Setup s(logonOk() + std::vector<Fake::Step>{Fake::read(), Fake::send(last), Fake::read(),
                                                Fake::send(result('N', false, "NONE"))});
    CHECK(s.pair());
    // Unlike the flows above, this call is answered only after the terminal has replied, and its
    // value is the complete frame and not just the text in it.
    CHECK(isSuccess(s.h.call("initiateGetLastTx"), last));
    const auto failed = s.h.call("initiateGetLastTx");
    // The text the app sees is in the error code, and the message stays empty.
    CHECK(failed.kind == MethodReply::Kind::Error && failed.code == "Get last transaction failed." &&
          failed.message.empty());
    CHECK(s.fake.frames().size() == 3 && s.fake.frames()[1] == TerminalFrames::lastTransaction());
}

TEST_CASE("last transaction from a silent client gives up after its time-out") {
    Setup s(logonOk());
    // Shortens the wait to 50 ms, as the script ends after the logon and nobody will answer.
    payspi::TerminalLink::instance().setLastTransactionTimeoutForTesting(50);
    CHECK(s.pair());
    const auto r = s.h.call("initiateGetLastTx");
    CHECK(r.kind == MethodReply::Kind::Error);
    // Besides the error reply, the time-out sends a finished transaction event to the app.
    CHECK(s.h.waitForFinished("txFlowStateChanged"));
    // The setting lives in the shared link, so without this the cases that follow would also run
    // with 50 ms.
    payspi::TerminalLink::instance().setLastTransactionTimeoutForTesting(
        payspi::TerminalLink::kLastTransactionTimeoutMs);
}

TEST_CASE("plugin shutdown joins a worker blocked on a silent client") {
    // Held by pointer so that the case can decide when the plugin and the fake are destroyed.
    auto s = std::make_unique<Setup>(logonOk() + std::vector<Fake::Step>{Fake::read()});
    CHECK(s->pair());
    s->h.call("initiatePurchaseTx", s->purchaseArgs(100));
    // Once the purchase frame has arrived, the worker has nothing left to do but wait for an
    // answer, which is the state this case is about.
    CHECK(s->fake.waitForFrames(2));
    const auto started = std::chrono::steady_clock::now();
    s->h.shutdown(); // returns only once the worker has ended
    // The client stays silent, so a shutdown that merely waited for the worker would not return in
    // time. The limit shows that the blocked read is broken off.
    CHECK(std::chrono::steady_clock::now() - started < std::chrono::seconds(2));
    // The link is shared and outlives the plugin, so it must not keep the old socket for the next
    // case.
    CHECK(!payspi::TerminalLink::instance().socket());
    s.reset();
}

TEST_CASE("destroying the plugin mid-purchase returns at once though the client holds on") {
    // The hold step keeps the client's end open, so the flow cannot end because the other side
    // closed.
    auto s = std::make_unique<Setup>(logonOk() + std::vector<Fake::Step>{Fake::read(), Fake::hold()});
    CHECK(s->pair());
    s->h.call("initiatePurchaseTx", s->purchaseArgs(100));
    CHECK(s->fake.waitForFrames(2));
    const auto started = std::chrono::steady_clock::now();
    s.reset(); // the plugin goes with its host, then the fake
    // The time covers the destruction of both the plugin and the fake, so neither may wait for the
    // other.
    CHECK(std::chrono::steady_clock::now() - started < std::chrono::seconds(1));
    CHECK(!payspi::TerminalLink::instance().socket());
}

TEST_CASE("unpair mid-purchase ends the flow as a closed connection though the client holds on") {
    Setup s(logonOk() + std::vector<Fake::Step>{Fake::read(), Fake::hold()});
    CHECK(s.pair());
    s.h.clear();
    s.h.call("initiatePurchaseTx", s.purchaseArgs(100));
    // Makes sure that the purchase is under way; an earlier "unpair" would lead to a failed send
    // instead, as in a case above.
    CHECK(s.fake.waitForFrames(2));
    CHECK(isSuccess(s.h.call("unpair"), "Successfully cancelled."));
    CHECK(s.h.waitForFinished("txFlowStateChanged"));
    s.h.settle();
    const auto ev = s.tx();
    // The flow ends with the same message as when the client closes, although here it was the app
    // that ended the connection.
    CHECK(!ev.empty() && text(ev.back().argument, "displayMessage") == "ERROR: Connection closed");
    CHECK(!ev.empty() && text(ev.back().argument, "success") == "FAILED");
    // "unpair", then the flow's own teardown.
    CHECK(s.statuses() == (std::vector<std::string>{"UNPAIRED", "UNPAIRED"}));
    CHECK(!payspi::TerminalLink::instance().socket());
}

int main() {
    // The cases run in one process and share the TerminalLink instance, which is why each one sets
    // its port and puts changed time-outs back.
    return minitest::runAll();
}
