#pragma once

#include "common/autostart.h"

namespace common {

// An XDG autostart entry, <configDir>/autostart/<stem>.desktop, in the Desktop Entry format. The folder
// is reached through the resolver and written as a private folder of ours: one that is a link, another
// user's or open to others is refused, and a link under the entry's name is replaced, never followed.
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
    QString folderPath() const;
    QString entryName() const;

    QString m_configDir;
    QString m_stem;
    QString m_displayName;
};

}  // namespace common
