#include "FuzzCheck.h"
#include "FuzzQt.h"

#include "printing/Generator.h"
#include "printing/LabelTextRow.h"
#include "printing/PrinterText.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool isControlByte(char c, bool lineFeedAllowed) {
    const auto b = uchar(c);
    if (lineFeedAllowed && b == '\n')
        return false;
    return b < 0x20 || b == 0x7F;
}

void checkNoControl(const QByteArray &bytes, bool lineFeedAllowed) {
    for (const char c : bytes)
        FUZZ_CHECK(!isControlByte(c, lineFeedAllowed));
}

// Text from the backend (names, notes) becomes printer bytes that can carry no command.
void checkEncodings(const QString &text) {
    const QByteArray latin = PrinterText::latin1(PrinterText::clean(text));
    checkNoControl(latin, false);
    for (const char c : latin)
        FUZZ_CHECK(uchar(c) < 0x80 || uchar(c) > 0x9F);
    checkNoControl(PrinterText::latin1(PrinterText::clean(text, true)), true);
    checkNoControl(PrinterText::gbk(PrinterText::clean(text)), false);
    checkNoControl(PrinterText::gbk(PrinterText::clean(text, true)), true);
}

// The appending forms the document builders use give the bytes of the two-step forms, after
// whatever the buffer already held.
void checkAppendingForms(const QString &text) {
    for (const bool lineFeeds : {false, true}) {
        QByteArray out("x");
        PrinterText::appendCleanLatin1(out, text, lineFeeds);
        FUZZ_CHECK(out == "x" + PrinterText::latin1(PrinterText::clean(text, lineFeeds)));
    }
    QByteArray out("x");
    PrinterText::appendGbk(out, text);
    FUZZ_CHECK(out == "x" + PrinterText::gbk(text));
}

// Every TSPL line the label builder writes: each text field is closed by its own quote, and a
// quote inside it is escaped.
void checkLabel(const QString &text) {
    const QByteArray tspl = Generator::labelText({LabelTextRow{text}});
    const QList<QByteArray> lines = tspl.split('\n');
    for (const QByteArray &raw : lines) {
        if (raw.isEmpty())
            continue;
        FUZZ_CHECK(raw.endsWith('\r'));
        const QByteArray line = raw.chopped(1);
        checkNoControl(line, false);
        if (!line.startsWith("TEXT "))
            continue;
        static const QByteArray kOpen = QByteArrayLiteral(",\"TSS24.BF2\",0,1,1,\"");
        const qsizetype open = line.indexOf(kOpen);
        FUZZ_CHECK(open > 0 && line.endsWith('"'));
        QByteArray field = line.mid(open + kOpen.size());
        field.chop(1);
        field.replace(QByteArrayLiteral("\\[\"]"), QByteArray());
        FUZZ_CHECK(!field.contains('"'));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    silenceQtMessages();
    return 0;
}

// The input is UTF-16 code units, so lone surrogates and every control character are reached.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size_t(text.size()) * sizeof(QChar));
    checkEncodings(text);
    checkAppendingForms(text);
    checkLabel(text);
    checkEncodings(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
