// Times process start to first frame for the kiosk (its first route's page) and for two floors: a
// bare Qt Quick window, and the same window showing one line in the kiosk's font. Runs alternate so
// all three see the same machine state. Prints the medians, the part each spends from main() on
// (the rest is loading and linking the program), and the kiosk's ratios to both floors.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
struct Start {
    double total = -1;  // process start to the first frame, as seen from here
    double inMain = -1; // main() to the first frame, as the program reports it
};

Start timeToFirstFrame(const QString &binary, const QProcessEnvironment &env, const QStringList &args = {}) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(binary, args);
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(30000))
        out += p.readAllStandardOutput();
    Start start;
    if (out.startsWith("first-frame-ms ")) {
        start.total = double(t.nsecsElapsed()) / 1e6;
        start.inMain = out.mid(15).split(' ').constFirst().trimmed().toDouble();
    }
    p.waitForFinished(30000);
    return start;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double median(const std::vector<Start> &runs, double Start::*field) {
    std::vector<double> v;
    for (const Start &s : runs)
        v.push_back(s.*field);
    return median(std::move(v));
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

    std::vector<Start> kiosk, bare, text;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(timeToFirstFrame(QStringLiteral(BARE_BINARY), env));
        text.push_back(timeToFirstFrame(QStringLiteral(BARE_BINARY), env, {QStringLiteral("text")}));
        kiosk.push_back(timeToFirstFrame(QStringLiteral(KIOSK_BINARY), env));
    }
    const double k = median(kiosk, &Start::total), b = median(bare, &Start::total),
                 t = median(text, &Start::total);
    std::printf("startup to first frame, median of %d runs (of which from main() on):\n"
                "  kiosk (first route)        %7.1f ms (%5.1f)\n"
                "  window with one text       %7.1f ms (%5.1f)   ratio %.2f (goal <= 1.10)\n"
                "  window without text        %7.1f ms (%5.1f)   ratio %.2f\n",
                runs, k, median(kiosk, &Start::inMain), t, median(text, &Start::inMain), t > 0 ? k / t : 0.0,
                b, median(bare, &Start::inMain), b > 0 ? k / b : 0.0);
    return k > 0 && b > 0 && t > 0 ? 0 : 1;
}
