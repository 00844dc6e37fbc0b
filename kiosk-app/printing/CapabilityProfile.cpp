#include "printing/CapabilityProfile.h"

#include "utils/print/PrintError.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// ESC t numbers of the Epson-compatible code pages our receipt printers take. Only CP1252 is
// asked for by documents; the others are listed so that the table describes the printer.
constexpr const char *kCapabilities = R"({
  "profiles": {
    "default": {
      "name": "Default",
      "codePages": {
        "0": "CP437",
        "1": "CP932",
        "2": "CP850",
        "3": "CP860",
        "4": "CP863",
        "5": "CP865",
        "16": "CP1252",
        "17": "CP866",
        "18": "CP852",
        "19": "CP858"
      }
    }
  }
})";

} // namespace

QString CapabilityProfile::defaultCapabilitiesJson() {
    return QString::fromUtf8(kCapabilities);
}

CapabilityProfile CapabilityProfile::load(const QString &capabilitiesJson) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(capabilitiesJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw PrintError(QStringLiteral("The capability table is not a JSON object"));
    const QJsonValue profile =
        doc.object().value(QStringLiteral("profiles")).toObject().value(QStringLiteral("default"));
    if (!profile.isObject())
        throw PrintError(QStringLiteral("The CapabilityProfile 'default' does not exist"));
    CapabilityProfile result;
    const QJsonObject pages = profile.toObject().value(QStringLiteral("codePages")).toObject();
    // QJsonObject orders keys as text; the table's own order is by number, which is what we keep.
    for (auto it = pages.begin(); it != pages.end(); ++it) {
        bool ok = false;
        const int id = it.key().toInt(&ok);
        if (ok && it.value().isString())
            result.m_codePages.append({id, it.value().toString()});
    }
    std::sort(result.m_codePages.begin(), result.m_codePages.end(),
              [](const CodePage &a, const CodePage &b) { return a.id < b.id; });
    return result;
}

int CapabilityProfile::getCodePageId(const QString &name) const {
    for (const CodePage &page : m_codePages) {
        if (page.name == name)
            return page.id;
    }
    throw PrintError(QStringLiteral("Code Page '") + name +
                     QStringLiteral("' isn't defined for this profile"));
}
