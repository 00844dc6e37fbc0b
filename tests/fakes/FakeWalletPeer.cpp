/*
 * Copies each HTTP request that arrives on the loopback interface into a RecordedRequest, logs it
 * unless recording is off, and hands the copy to the subclass's route() for a reply. That reply is
 * written at once, after a delay, or not at all. start() has to come first, because baseUrl() is
 * built from the port it stores.
 */
#include "FakeWalletPeer.h"

#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QTimer>

bool FakeWalletPeer::start(quint16 port) {
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QString FakeWalletPeer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QList<RecordedRequest> FakeWalletPeer::requestsTo(const QString &path) const {
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : m_requests)
        if (r.path == path)
            out << r;
    return out;
}

QStringList FakeWalletPeer::requestLines() const {
    QStringList out;
    for (const RecordedRequest &r : m_requests)
        out << QString::fromLatin1(r.method) + u' ' + r.path;
    return out;
}

WalletOutcome FakeWalletPeer::nextOutcome() {
    // After setOutcome(Paid, 2) two calls return Pending, then the third and all later ones return
    // Paid, since m_outcome is not used up.
    if (m_pending > 0) {
        --m_pending;
        return WalletOutcome::Pending;
    }
    return m_outcome;
}

bool FakeWalletPeer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    RecordedRequest rec;
    rec.method =
        QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method())))
            .toUpper();
    rec.path = request.url().path(QUrl::FullyDecoded);
    rec.encodedPath = request.url().path(QUrl::FullyEncoded);
    rec.query = request.query();
    for (const auto &[name, value] : request.headers())
        rec.headers.insert(name.toLower(), value);
    rec.body = request.body();
    if (m_recording)
        m_requests << rec;

    const FakeReply reply = route(rec);
    // QHttpServerResponder can only be moved, so a shared_ptr lets the copyable lambda, the timer
    // or m_unanswered keep it alive until it is answered or dropped.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    const auto answer = [responder, reply] {
        responder->write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
    };
    if (reply.never) {
        // Held open, at most a few: older ones are let go unanswered.
        m_unanswered << responder;
        while (m_unanswered.size() > 16)
            m_unanswered.removeFirst();
    } else if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, answer);
    else
        answer();
    return true;
}
