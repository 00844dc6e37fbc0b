// The frames sent to the card-terminal client and the reading of its replies.
#include "MiniTest.h"
#include "TerminalReplies.h"

#include "TerminalFrames.h"
#include "TerminalReply.h"

using namespace payspi;
using namespace termbridgetest;

TEST_CASE("fixed frames are byte exact") {
    struct Row {
        const char *name;
        std::string built, expected;
    };
    // The four digits after '#' count the whole frame, the '#' and the digits included: "#0008Y00"
    // is 8 characters long, and the receipt ack is 7 with its closing space.
    const std::vector<Row> rows = {
        {"logon", TerminalFrames::logon(), "#0016G 000100000"},
        {"settlement", TerminalFrames::settlement(), "#0017PS0001000000"},
        {"last transaction", TerminalFrames::lastTransaction(), "#0011N00000"},
        {"ok key", TerminalFrames::okKey(), "#0008Y00"},
        {"accept key", TerminalFrames::acceptKey(), "#0008Y01"},
        {"decline key", TerminalFrames::declineKey(), "#0008Y02"},
        {"receipt ack", TerminalFrames::receiptAck(), "#00073 "},
    };
    for (const auto &row : rows)
        CHECK_ROW(row.name, row.built == row.expected);
}

TEST_CASE("purchase and refund frames") {
    // Longer than the 16 characters that the frame keeps, so the checks below show "q" to "z"
    // being dropped.
    const std::string longRef = "abcdefghijklmnopqrstuvwxyz"; // 26 characters
    const auto p = TerminalFrames::purchase(0, 1250, longRef);
    CHECK(p.has_value());
    if (p) {
        CHECK_EQ(p->size(), size_t(161));
        CHECK_EQ(p->substr(0, 12), std::string("#0161M000P01"));
        // The first argument fills [12,21) and the second [21,30), both in cents padded with zeros
        // to nine digits.
        CHECK_EQ(p->substr(12, 9), std::string("000000000"));
        CHECK_EQ(p->substr(21, 9), std::string("000001250"));
        CHECK_EQ(p->substr(30, 6), std::string(6, ' '));
        CHECK_EQ(p->substr(36, 16), std::string("abcdefghijklmnop"));
        CHECK_EQ(p->substr(52, 3), std::string("01 "));
        CHECK_EQ(p->substr(55, 65), std::string(65, ' '));
        CHECK_EQ(p->substr(120, 2), std::string("00"));
        CHECK_EQ(p->substr(122, 36), std::string(36, ' '));
        CHECK_EQ(p->substr(158), std::string("000"));
    }
    // The reference is not padded, so a shorter one moves all that follows to the left: 4
    // characters instead of 16 make the frame 161 - 12 = 149 long, and "01" follows at offset 40
    // instead of 52.
    const auto shortRef = TerminalFrames::purchase(0, 1250, "abcd");
    CHECK(shortRef && shortRef->size() == 149 && shortRef->substr(1, 4) == "0149" &&
          shortRef->substr(36, 6) == "abcd01");
    const auto cashout = TerminalFrames::purchase(500, 1250, "abcd");
    CHECK(cashout && cashout->substr(12, 9) == "000000500");

    const auto r = TerminalFrames::refund(1250, "abcd");
    CHECK(r.has_value());
    if (r && shortRef) {
        CHECK_EQ(r->substr(0, 12), std::string("#0149M000R00"));
        CHECK_EQ(r->substr(12, 9), std::string("000000000"));
        // Everything else is the purchase's.
        CHECK_EQ(r->substr(21), shortRef->substr(21));
    }
}

TEST_CASE("amount fields and their range") {
    struct Row {
        const char *name;
        int32_t cents;
        const char *field; // nullptr: refused
    };
    // The field is nine digits wide. 1000000000 still fits an int32_t, so it must be refused for
    // its width; a tenth digit would shift every later field.
    const std::vector<Row> rows = {
        {"zero", 0, "000000000"},
        {"1250", 1250, "000001250"},
        {"largest", 999999999, "999999999"},
        {"ten digits", 1000000000, nullptr},
        {"negative", -1, nullptr},
    };
    for (const auto &row : rows) {
        const auto f = TerminalFrames::amountField(row.cents);
        CHECK_ROW(row.name, row.field ? (f && *f == row.field) : !f);
        CHECK_ROW(row.name,
                  TerminalFrames::purchase(0, row.cents, "x").has_value() == (row.field != nullptr));
        CHECK_ROW(row.name, TerminalFrames::refund(row.cents, "x").has_value() == (row.field != nullptr));
    }
    // The purchase amount is valid here, so the refusal can only come from the first amount.
    CHECK(!TerminalFrames::purchase(-5, 100, "x").has_value());
}

TEST_CASE("reply fields are read at their offsets and never past the end") {
    const TerminalReply d(display("APPROVED WITH SIGNATURE   ", true, true));
    CHECK(d.hasStartFlag());
    CHECK_EQ(d.kind(), 'S');
    // The text comes back with its padding, all 39 characters of the field.
    CHECK_EQ(d.displayText(), pad("APPROVED WITH SIGNATURE   ", 39));
    CHECK(d.offersCancelKey());
    CHECK(d.asksConfirmation());

    const TerminalReply plain(display("INSERT CARD"));
    CHECK(!plain.offersCancelKey() && !plain.asksConfirmation());

    // A display cut short: the text is what arrived, the flags count as not set.
    const TerminalReply shortDisplay("#0020S00000PRESENT C");
    CHECK_EQ(shortDisplay.displayText(), std::string("PRESENT C"));
    CHECK(!shortDisplay.offersCancelKey() && !shortDisplay.asksConfirmation());

    // The 'R' at [6] is the last character, so the reply does carry a receipt, but one with empty
    // text.
    CHECK_EQ(TerminalReply("#00073R").receiptText(), std::string());
    CHECK(TerminalReply("#00073R").carriesReceipt());
    CHECK_EQ(TerminalReply(receipt("MERCHANT COPY\nTOTAL $12.50")).receiptText(),
             std::string("MERCHANT COPY\nTOTAL $12.50"));
    CHECK(!TerminalReply(receipt("x", 'M')).carriesReceipt());

    // The logon text loses all its whitespace, inside as well as at the end, while resultText
    // below keeps the padding to 20 characters.
    CHECK_EQ(TerminalReply(result('G', false, "WORD      SECOND  ")).logonText(), std::string("WORDSECOND"));
    CHECK_EQ(TerminalReply(result('G', false, "A\tB\nC\vD\fE\rF")).logonText(), std::string("ABCDEF"));
    const TerminalReply declined(result('M', false, "DECLINED"));
    CHECK(!declined.succeeded());
    CHECK_EQ(declined.resultText(), pad("DECLINED", 20));
    CHECK(TerminalReply(result('M', true, "APPROVED")).succeeded());

    CHECK(!TerminalReply("X0016G1").hasStartFlag());
    CHECK(!TerminalReply("").hasStartFlag());
    // An empty reply has no character at [5], and the kind is then NUL.
    CHECK_EQ(TerminalReply("").kind(), '\0');
}

TEST_CASE("replies are split and joined by their length field") {
    ReplyReader r;
    std::string out;
    const std::string a = display("ONE"), b = receipt("TWO");
    const std::string both = a + b;
    // Every split position of two joined replies yields the same two replies.
    for (size_t cut = 0; cut <= both.size(); ++cut) {
        // A new reader for each cut keeps bytes of one split out of the next. The first reply is
        // 57 characters and the second 10, so a cut at 57 gives one reply before the second
        // append, and a cut at 30 gives none until the rest has come.
        ReplyReader reader;
        std::vector<std::string> got;
        reader.append(both.data(), cut);
        while (reader.next(out))
            got.push_back(out);
        reader.append(both.data() + cut, both.size() - cut);
        while (reader.next(out))
            got.push_back(out);
        CHECK_ROW(std::to_string(cut), got.size() == 2 && got[0] == a && got[1] == b);
    }
    struct Row {
        const char *name;
        std::string input;
        std::vector<std::string> replies;
    };
    // Input whose header can't be read is handed over whole, without looking for a later '#', so
    // it does not hold up the reader. A header that is merely unfinished is kept instead: "#0016G
    // 0001" has 11 of its 16 characters, and "#00" may still become a valid length.
    const std::vector<Row> rows = {
        {"no start flag: taken whole", "hello#0008Y00", {"hello#0008Y00"}},
        {"length not digits: taken whole", "#00x8Y00", {"#00x8Y00"}},
        {"length below the header: taken whole", "#0003S", {"#0003S"}},
        {"incomplete: waits", "#0016G 0001", {}},
        {"header incomplete: waits", "#00", {}},
    };
    for (const auto &row : rows) {
        ReplyReader reader;
        reader.append(row.input.data(), row.input.size());
        std::vector<std::string> got;
        while (reader.next(out))
            got.push_back(out);
        CHECK_ROW(row.name, got == row.replies);
    }
}

int main() {
    return minitest::runAll();
}
