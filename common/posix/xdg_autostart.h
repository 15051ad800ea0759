#pragma once

#include "common/autostart.h"

namespace common {

// An XDG autostart entry, <configDir>/autostart/<stem>.desktop, in the Desktop Entry format.
class XdgAutostart final : public Autostart {
public:
    XdgAutostart(QString configDir, QString stem, QString displayName);

    QString entryPath() const;
    void install(const QString& program, const QStringList& arguments) override;
    void remove() override;
    bool isInstalled() const override;

    // The Exec value as it stands in the file: each argument quoted where the Desktop Entry
    // format requires it, "%" doubled, then escaped as a key-file string.
    static QString execValue(const QString& program, const QStringList& arguments);

private:
    QString m_configDir;
    QString m_stem;
    QString m_displayName;
};

}  // namespace common
