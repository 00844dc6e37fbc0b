// The shared library through its one C export, as the runner registers it.
#include "MiniTest.h"
#include "PluginHarness.h"

#include "TermbridgeCApi.h"

using namespace termbridgetest;
using embedder::EncodableValue;
using embedder::MethodReply;

TEST_CASE("the export registers the payspi channel") {
    PluginHarness h(&TermbridgeCApiRegisterWithRegistrar);
    const auto start = h.call("start");
    CHECK(start.kind == MethodReply::Kind::Success && start.value == EncodableValue("Socket connected."));
    CHECK(h.call("dispose").kind == MethodReply::Kind::NotImplemented);
    // No "init": the logon has no address and ends as a failed pairing.
    CHECK(h.call("pair").value == EncodableValue("Successfully logged on."));
    CHECK(h.waitForFinished("pairingFlowStateChanged"));
    CHECK(h.waitForEvents("statusChanged", 1));
    h.settle();
    const auto status = h.events("statusChanged");
    CHECK(status.size() == 1 && status[0].argument == EncodableValue("UNPAIRED"));
}

TEST_CASE("registering again replaces the channel") {
    PluginHarness first(&TermbridgeCApiRegisterWithRegistrar);
    {
        PluginHarness second(&TermbridgeCApiRegisterWithRegistrar);
        second.call("acceptSignature");
        CHECK(second.waitForEvents("txFlowStateChanged", 1));
        first.settle();
        CHECK(first.events().empty());
    }
    // The newest registration took the channel; the first host's channel went with it.
    CHECK(first.call("start").kind == MethodReply::Kind::NotImplemented);
}

int main() {
    return minitest::runAll();
}
