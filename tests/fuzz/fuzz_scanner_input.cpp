#include "FuzzCheck.h"
#include "FuzzQt.h"

#include "routes/KeyboardWedgeScanner.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    silenceQtMessages();
    return 0;
}

// Key presses as a scanner (or a stranger at the keyboard) types them: each press is a key code
// byte and a UTF-16 code unit. A reported code is short, trimmed and holds no control character.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    KeyboardWedgeScanner scanner;
    QStringList codes;
    QObject::connect(&scanner, &KeyboardWedgeScanner::scanned, [&](const QString &code) { codes << code; });
    scanner.setActive(true);
    qsizetype enters = 0;
    for (size_t i = 0; i + 3 <= size; i += 3) {
        char16_t unit = 0;
        std::memcpy(&unit, data + i + 1, sizeof unit);
        const int key = data[i] < 8 ? (data[i] % 2 ? Qt::Key_Return : Qt::Key_Enter) : int(data[i]);
        enters += key == Qt::Key_Return || key == Qt::Key_Enter;
        FUZZ_CHECK(scanner.feed(key, QString(QChar(unit))));
    }
    FUZZ_CHECK(codes.size() <= enters);
    for (const QString &code : std::as_const(codes)) {
        FUZZ_CHECK(!code.isEmpty() && code.size() <= KeyboardWedgeScanner::kMaxLength);
        FUZZ_CHECK(code == code.trimmed());
        for (const QChar c : code) {
            FUZZ_CHECK(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format);
            FUZZ_CHECK(!c.isSurrogate());
        }
    }
    scanner.setActive(false);
    FUZZ_CHECK(!scanner.feed(Qt::Key_Return, QString()));
    return 0;
}
