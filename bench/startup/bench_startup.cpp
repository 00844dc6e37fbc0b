// Times process start to first frame for the kiosk (its first route's page) and for two floors: a
// bare Qt Quick window, and the same window showing one line in the kiosk's font. Runs alternate so
// all three see the same machine state. Prints the medians and the kiosk's ratios to both.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double timeToFirstFrame(const QString &binary, const QProcessEnvironment &env, const QStringList &args = {}) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(binary, args);
    QByteArray out;
    while (!out.contains("first-frame") && p.waitForReadyRead(30000))
        out += p.readAllStandardOutput();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    p.waitForFinished(30000);
    return out.contains("first-frame") ? ms : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")));
    env.insert(QStringLiteral("VORNEX_CONFIG"), QStringLiteral(EXAMPLE_CONFIG));
    env.insert(QStringLiteral("VORNEX_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    std::vector<double> kiosk, bare, text;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(timeToFirstFrame(QStringLiteral(BARE_BINARY), env));
        text.push_back(timeToFirstFrame(QStringLiteral(BARE_BINARY), env, {QStringLiteral("text")}));
        kiosk.push_back(timeToFirstFrame(QStringLiteral(KIOSK_BINARY), env));
    }
    const double k = median(kiosk), b = median(bare), t = median(text);
    std::printf("startup to first frame, median of %d runs:\n  kiosk (first route)        %7.1f ms\n"
                "  window with one text       %7.1f ms   ratio %.2f (goal <= 1.10)\n"
                "  window without text        %7.1f ms   ratio %.2f\n",
                runs, k, t, t > 0 ? k / t : 0.0, b, b > 0 ? k / b : 0.0);
    return k > 0 && b > 0 && t > 0 ? 0 : 1;
}
