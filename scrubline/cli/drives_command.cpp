/*
 * Implements the drives command. With no arguments it loads the drive map from the machine hive
 * and prints letters A to Z, then the share mappings. With map or unmap it checks the arguments,
 * then opens a machine-hive session, reads the stored map, changes one mapping, and writes and
 * commits it. --allow-missing is taken out of the arguments wherever it stands, before anything
 * else is looked at. Registry errors on either path become a failure status with their text.
 */
#include "scrubline/cli/cli_commands.h"
#include "scrubline/cli/cli_environment.h"
#include "scrubline/cli/cli_reporter.h"
#include "scrubline/cli/command_line.h"

#include "common/drive_map.h"

#include <QDir>
#include <QFileInfo>

namespace cli {

namespace {

const char* const kUsage =
    "Usage: scrubline-cli drives\n"
    "       scrubline-cli drives map X: HOSTFOLDER [TYPE] [--allow-missing]\n"
    "       scrubline-cli drives map \\\\SERVER\\SHARE HOSTFOLDER [--allow-missing]\n"
    "       scrubline-cli drives unmap X: | \\\\SERVER\\SHARE\n"
    "Lists or changes the drive map kept in the machine hive.\n"
    "TYPE is one of removable, fixed, network, cdrom, ramdisk (default fixed).\n"
    "C: is / (fixed) unless mapped elsewhere; unmapping C: restores that.\n"
    "HOSTFOLDER must exist; with --allow-missing a missing one (removable media not inserted) is mapped\n"
    "with a warning.\n"
    "\n"
    "  -h, --help           print this help and exit\n"
    "      --allow-missing  map a HOSTFOLDER that does not exist yet\n";

// "X:" in either case; anything else is not a drive.
std::optional<QChar> driveLetter(const QString& text) {
    // For example, "d:" gives D, while "D", "D:\" and "1:" give nothing.
    if (text.size() != 2 || text.at(1) != QLatin1Char(':'))
        return std::nullopt;
    const QChar letter = text.at(0).toUpper();
    if (letter < QLatin1Char('A') || letter > QLatin1Char('Z'))
        return std::nullopt;
    return letter;
}

bool isShareRoot(const QString& text) {
    // A share root is tested by giving the drive map's parser for stored share values the text
    // with "=/" appended. So "\\srv\share" counts only if "\\srv\share=/" would be accepted as a
    // stored mapping.
    return common::DriveMap::parseShareValue(text + QStringLiteral("=/")).has_value();
}

void list(CliContext& context, const common::DriveMap& map) {
    // Letters come out in alphabetical order, each with its type name padded to ten columns. Every
    // share follows, always shown with the Remote type name.
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        if (const auto mapping = map.letter(QChar(c)))
            context.out << QChar(c) << ":  " << common::DriveMap::typeName(mapping->type).leftJustified(10)
                        << mapping->hostFolder << '\n';
    }
    for (const common::ShareMapping& share : map.shares())
        context.out << share.root << "  " << common::DriveMap::typeName(common::DriveType::Remote).leftJustified(10)
                    << share.hostFolder << '\n';
}

// Applies one change to the stored map under the hive's lock; returns the exit status.
int change(const CliReporter& report, CliEnvironment& environment, const QStringList& args, bool allowMissing) {
    // args holds at least the verb here, because runDrives only calls this with a non-empty list
    // whose first item is map or unmap.
    const QString& verb = args.at(0);
    if (args.size() < 2)
        return report.usageError(QStringLiteral("'%1' needs a drive").arg(verb), kUsage);
    const QString target = args.at(1);
    const auto letter = driveLetter(target);
    // A valid letter is taken first, so "X:" never reaches the share test.
    const bool share = !letter && isShareRoot(target);
    if (!letter && !share)
        return report.usageError(
            QStringLiteral("'%1' is neither a drive such as D: nor a \\\\server\\share").arg(target), kUsage);

    const bool mapping = verb == QLatin1String("map");
    QString folder;
    // A share is always Remote. A letter is Fixed unless a TYPE is given.
    common::DriveType type = share ? common::DriveType::Remote : common::DriveType::Fixed;
    if (mapping) {
        // The count includes the verb: "map X: /mnt" is 3 items, and with a type it is 4.
        if (args.size() < 3 || args.size() > 4)
            return report.usageError(QStringLiteral("map needs a drive, a host folder and at most a type"), kUsage);
        // Checked before anything is read, so a refused mapping changes nothing.
        if (!args.at(2).startsWith(QLatin1Char('/')))
            return report.usageError(
                QStringLiteral("'%1' is no host folder: give its absolute path, such as /media/usb").arg(args.at(2)),
                kUsage);
        const QFileInfo host(args.at(2));
        // A path that exists but is a file is refused here. A path that does not exist is dealt
        // with below.
        if (host.exists() && !host.isDir())
            return report.usageError(QStringLiteral("'%1' is not a folder").arg(args.at(2)), kUsage);
        // A mistyped folder would make every entry on the drive find nothing, silently.
        const QString missing = QStringLiteral("%1 does not exist").arg(args.at(2));
        if (!host.exists() && !allowMissing)
            return report.failure(missing + QStringLiteral("; give --allow-missing to map it all the same"));
        if (!host.exists())
            report.notices({QStringLiteral("warning: ") + missing + QStringLiteral(" (yet); mapped all the same")});
        // Links on the way to the host folder are resolved once, here: the disposal walks the folders of a
        // path without following links, and would take a linked drive root for a folder swapped for a link.
        folder = host.exists() ? host.canonicalFilePath() : QDir::cleanPath(host.absoluteFilePath());
        if (args.size() == 4) {
            const auto named = common::DriveMap::typeFromName(args.at(3));
            // For a share, a type is accepted only if it names Remote, which the share gets
            // anyway.
            if (!named || (share && *named != common::DriveType::Remote))
                return report.usageError(QStringLiteral("'%1' is not a drive type here").arg(args.at(3)), kUsage);
            type = *named;
        }
    }

    // The whole map is read inside the session and changed there, so every mapping other than the
    // target is written back as stored.
    auto session = environment.registry().open(common::RegistryRoot::LocalMachine);
    common::DriveMap map;
    map.readFrom(*session);
    if (mapping) {
        if (share)
            map.mapShare(target, folder);
        else
            map.mapLetter(*letter, {folder, type});
    } else {
        // unmap's argument count is only checked after the map has been read, but the return still
        // comes before writeTo and commit.
        if (args.size() != 2)
            return report.usageError(QStringLiteral("unmap takes one drive"), kUsage);
        const bool mapped = share ? map.share(target).has_value() : map.letter(*letter).has_value();
        // Unmapping a drive or share that is not in the map ends with a failure status rather than
        // succeeding quietly.
        if (!mapped)
            return report.failure(target + QStringLiteral(" is not mapped"));
        if (share)
            map.unmapShare(target);
        else
            map.unmapLetter(*letter);
    }
    // The whole map is written back, not only the changed mapping, and then the session is
    // committed.
    map.writeTo(*session);
    session->commit();
    return ExitOk;
}

}  // namespace

int runDrives(CliContext& context) {
    QStringList args = context.args;
    // removeAll drops every copy of the flag, so it may come before or after the drive. It is also
    // accepted with no action or with unmap, where nothing reads it.
    const bool allowMissing = args.removeAll(QStringLiteral("--allow-missing")) > 0;
    const CliReporter report(context, "drives");
    // Help is only recognised as the first argument. Later, "-h" would be taken as a drive and
    // refused.
    if (!args.isEmpty() && isHelpOption(args.first())) {
        context.out << kUsage;
        return ExitOk;
    }
    if (!args.isEmpty() && args.first() != QLatin1String("map") && args.first() != QLatin1String("unmap"))
        return report.usageError(QStringLiteral("unknown action '%1'").arg(args.first()), kUsage);
    try {
        CliEnvironment environment(report);
        if (!args.isEmpty())
            return change(report, environment, args, allowMissing);
        // Listing uses load. A refusal goes through notices and so is told once, while each
        // problem is written straight to standard error with the same prefix.
        const common::DriveMap map = common::DriveMap::load(environment.registry());
        if (!map.refusal().isEmpty())
            report.notices({map.refusal()});
        for (const QString& problem : map.problems())
            context.err << "scrubline-cli drives: " << problem << '\n';
        list(context, map);
        return ExitOk;
    } catch (const common::RegistryError& error) {
        return report.registryFailure(error);
    }
}

}  // namespace cli
