#include "Redaction.h"

#include <QRegularExpression>
#include <QUrlQuery>

QString Redaction::url(const QUrl &url) {
    QUrl out = url;
    if (out.hasQuery()) {
        QUrlQuery query(out);
        QList<QPair<QString, QString>> items = query.queryItems(QUrl::FullyEncoded);
        for (auto &item : items)
            item.second = kMark;
        query.setQueryItems(items);
        out.setQuery(query);
    }
    if (!out.userInfo().isEmpty())
        out.setUserInfo(kMark);
    return out.toString(QUrl::FullyEncoded);
}

QString Redaction::text(const QString &text) {
    // Anything after '?' or '&' up to the next '=' is a name; its value runs to the next
    // separator. Names stay, so the log still says which parameter failed.
    static const QRegularExpression query(QStringLiteral(R"(([?&][^=&#\s?"'<>]*=)[^&#\s"'<>]*)"));
    static const QRegularExpression userInfo(
        QStringLiteral(R"((\b[a-zA-Z][a-zA-Z0-9+.-]*://)[^/@\s"'<>]+@)"));
    QString out = text;
    out.replace(query, QStringLiteral("\\1") + kMark);
    out.replace(userInfo, QStringLiteral("\\1") + kMark + QLatin1Char('@'));
    return out;
}
