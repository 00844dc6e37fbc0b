/*
 * Derives the current step, the marks and the subtitles of a three-step display from one status
 * string. Nothing but the string is stored, so a single changed signal refreshes them all.
 */
#include "AnzPairingSteps.h"

#include <QStringList>

void AnzPairingSteps::setStatus(const QString &status) {
    if (status == m_status)
        return;
    m_status = status;
    emit changed();
}

int AnzPairingSteps::currentStep() const {
    if (m_status == QLatin1String("loggingIn") || m_status == QLatin1String("loggedIn"))
        return 1;
    if (m_status == QLatin1String("activating") || m_status == QLatin1String("activated"))
        return 2;
    return 0;
}

// A later status implies the earlier steps: loggedIn completes 0 and 1 but not 2.
bool AnzPairingSteps::complete(int step) const {
    static const QStringList connectDone{QStringLiteral("connected"), QStringLiteral("loggingIn"),
                                         QStringLiteral("loggedIn"), QStringLiteral("activating"),
                                         QStringLiteral("activated")};
    static const QStringList loginDone{QStringLiteral("loggedIn"), QStringLiteral("activating"),
                                       QStringLiteral("activated")};
    switch (step) {
    case 0:
        return connectDone.contains(m_status);
    case 1:
        return loginDone.contains(m_status);
    case 2:
        return m_status == QLatin1String("activated");
    default:
        return false;
    }
}

QString AnzPairingSteps::mark(int step) const {
    // Tested first, because failed counts as step 0 and would otherwise be marked as progress. The
    // status does not say which step failed, so the error goes on the first.
    if (m_status == QLatin1String("failed"))
        return step == 0 ? QStringLiteral("error") : QStringLiteral("number");
    if (complete(step))
        return QStringLiteral("done");
    // Reached only when the step is not complete: for loggedIn the current step is 1, yet the
    // marks are done, done, number.
    if (step == currentStep())
        return QStringLiteral("progress");
    return QStringLiteral("number");
}

QString AnzPairingSteps::subtitle(int step) const {
    if (step == 0 && m_status == QLatin1String("connecting"))
        return QStringLiteral("Connecting...");
    if (step == 0 && m_status == QLatin1String("failed"))
        return QStringLiteral("Failed");
    if (step == 1 && m_status == QLatin1String("loggingIn"))
        return QStringLiteral("Logging in...");
    if (step == 2 && m_status == QLatin1String("activating"))
        return QStringLiteral("Activating...");
    return {};
}
