/*
 * Turns each received print job into a numbered pair of files. Bytes arrive through the printer's
 * callback into file(), which names the pair, has render() produce the text and commits both.
 * render() picks one of two decoders by looking at the first byte, then lays the decoded tokens
 * out as paper. The counter and the list of finished files are the only state that changes between
 * documents.
 */
#include "DemoPrinter.h"

#include "EscPosDecoder.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>

namespace {

// Label jobs are plain text commands ended by CR LF, while ESC/POS jobs normally open with a
// control byte such as ESC, so a capital letter first plus a CR LF is enough to tell them apart.
bool isTspl(const QByteArray &bytes) {
    return !bytes.isEmpty() && bytes.at(0) >= 'A' && bytes.at(0) <= 'Z' && bytes.contains("\r\n");
}

// The paper: text runs in order, a line break per LF and FEED, a mark per cut; an absolute
// position becomes spaces (12 dots a character, as the printers' standard font).
QString paper(const QStringList &tokens) {
    QString out;
    for (const QString &t : tokens) {
        if (t.startsWith(QLatin1String("POS "))) {
            // "POS 240" means column 20: after 5 characters on the line it adds 15 spaces. When
            // the line is already at or past the column, one space keeps the texts apart, and
            // column 0 adds none.
            const qsizetype column = t.mid(4).toInt() / 12;
            const qsizetype lineStart = out.lastIndexOf(u'\n') + 1;
            const qsizetype used = out.size() - lineStart;
            out += QString(column > used ? column - used : (column > 0 && used > 0 ? 1 : 0), u' ');
            continue;
        }
        if (t.startsWith(QLatin1String("TEXT \""))) {
            // The prefix TEXT " takes 6 characters and the closing quote 1, hence size minus 7:
            // TEXT "Tea" has 10 characters and leaves the 3 of Tea.
            QString text = t.mid(6, t.size() - 7);
            out += text.replace(QStringLiteral("\\\""), QStringLiteral("\""))
                       .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        } else if (t == QLatin1String("LF")) {
            out += u'\n';
        } else if (t.startsWith(QLatin1String("FEED "))) {
            out += QString(t.mid(5).toInt(), u'\n');
        } else if (t == QLatin1String("CUT")) {
            out += QStringLiteral("\n- - - - - - - - cut - - - - - - - -\n");
        }
    }
    return out;
}

} // namespace

DemoPrinter::DemoPrinter(QString name, const QHostAddress &address, quint16 port, QString folder)
    : m_name(std::move(name))
    , m_address(address)
    , m_folder(std::move(folder))
    , m_printer(address, port) {
    QDir().mkpath(m_folder);
    // The callback keeps `this`, so the object must stay at the same address while the printer can
    // deliver.
    m_printer.onDocument = [this](const QByteArray &bytes) {
        file(bytes);
    };
}

QString DemoPrinter::render(const QByteArray &bytes) {
    if (isTspl(bytes))
        return QStringLiteral("== label commands ==\n") + EscPosDecoder::decodeTspl(bytes).join(u'\n') +
               u'\n';
    const QStringList tokens = EscPosDecoder::decode(bytes);
    return QStringLiteral("== paper ==\n") + paper(tokens) + QStringLiteral("\n== commands ==\n") +
           tokens.join(u'\n') + u'\n';
}

void DemoPrinter::file(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return; // a connection test
    // Gives names like Kitchen-001-142530. The counter separates documents that arrive within the
    // same second; an empty document returns earlier and uses no number.
    const QString stem = QStringLiteral("%1/%2-%3-%4")
                             .arg(m_folder, m_name)
                             .arg(++m_count, 3, 10, QChar(u'0'))
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("HHmmss")));
    // Each file appears whole (written aside, then renamed): a reader watching the folder never
    // finds a document half written.
    QSaveFile raw(stem + QStringLiteral(".bin"));
    QSaveFile text(stem + QStringLiteral(".txt"));
    if (!raw.open(QIODevice::WriteOnly) || !text.open(QIODevice::WriteOnly)) {
        qWarning("demo printer %s cannot write to %s", qPrintable(m_name), qPrintable(m_folder));
        return;
    }
    raw.write(bytes);
    text.write(render(bytes).toUtf8());
    // The raw file is committed first, so once the ".txt" shows up its ".bin" is already there.
    // Only a complete pair gets into m_files.
    if (!raw.commit() || !text.commit()) {
        qWarning("demo printer %s cannot write to %s", qPrintable(m_name), qPrintable(m_folder));
        return;
    }
    m_files << text.fileName();
}
