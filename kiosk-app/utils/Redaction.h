#pragma once

#include <QString>
#include <QUrl>

// Takes secrets out of text bound for a log line: the values of an address's query (the access
// token travels as "?token=...") and its user and password. Used on addresses and on the
// network stack's error texts, which quote the whole address.
class Redaction {
public:
    static QString url(const QUrl &url);
    // Every query value and every user/password in the addresses the text quotes.
    static QString text(const QString &text);

    static inline const QString kMark = QStringLiteral("REDACTED");
};
