#include "renovo/installer_store.h"

#include "common/program_starter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace renovo {

namespace {

std::runtime_error fileError(const QString& what, const QString& path, const QString& reason) {
    return std::runtime_error(QStringLiteral("%1 %2: %3").arg(what, path, reason).toStdString());
}

}  // namespace

InstallerStore::InstallerStore(QString folder) : m_folder(std::move(folder)) {}

QString InstallerStore::defaultFolder() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/renovo");
}

QString InstallerStore::setupPath() const {
    return m_folder + QStringLiteral("/setup.exe");
}

bool InstallerStore::hasSetup() const {
    return QFileInfo(setupPath()).isFile();
}

QString InstallerStore::createDownload() {
    if (!QDir().mkpath(m_folder))
        throw fileError(QStringLiteral("Cannot create folder"), m_folder, QStringLiteral("mkdir failed"));
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTemporaryFile file(m_folder + QStringLiteral("/setup.exe.XXXXXX.part"));
    file.setAutoRemove(false);
    if (!file.open())
        throw fileError(QStringLiteral("Cannot create"), file.fileTemplate(), file.errorString());
    return file.fileName();
}

void InstallerStore::keep(const QString& download) {
    QFile file(download);
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw fileError(QStringLiteral("Cannot make executable"), download, file.errorString());
    // A rename replaces an older setup.exe in one step.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(download).toStdString(), QFile::encodeName(setupPath()).toStdString(), error);
    if (error)
        throw fileError(QStringLiteral("Cannot rename"), download, QString::fromStdString(error.message()));
}

void InstallerStore::discard(const QString& download) {
    QFile::remove(download);
}

bool InstallerStore::startSetup(common::ProgramStarter& starter) const {
    return starter.startDetached(setupPath(), {}, m_folder);
}

}  // namespace renovo
