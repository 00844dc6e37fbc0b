#pragma once

#include <QList>
#include <QString>

struct CodePage {
    int id;
    QString name;
};

// The code pages of the printer profile "default", read from the capability table.
class CapabilityProfile {
public:
    // Reads the table's "profiles" → "default" → "codePages"; throws PrintError when the profile
    // is missing or the text is not a table. The default argument is the table shipped with us.
    static CapabilityProfile load(const QString &capabilitiesJson = defaultCapabilitiesJson());

    // Throws PrintError when the profile has no code page of that name.
    [[nodiscard]] int getCodePageId(const QString &name) const;
    [[nodiscard]] const QList<CodePage> &codePages() const { return m_codePages; }

    static QString defaultCapabilitiesJson();

private:
    QList<CodePage> m_codePages;
};
