// renovo --check against a real nginx: what it shows, what it requests, what it leaves in its cache.
#include "support/qt_printers.h"
#include "support/update_server.h"
#include "renovo/decimal_number.h"
#include "renovo/product_table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <sodium.h>

#include <functional>

namespace {

// These are the three rows that every check reaching the server prints right after its title row.
const QStringList kConnected{"Connecting to server...", "Connected.", "Checking for updates..."};

// Byte i is i * 7 + 3 cut to a char (3, 10, 17, ...), so a truncated or reordered download
// differs, and a shorter call gives a prefix of a longer one.
QByteArray installerBytes(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

struct ServerCase {
    const char* name;
    QStringList arguments;
    QMap<QString, QByteArray> versionFiles;  // server path -> content
    QStringList installers;                  // server paths given a signed 1000-byte installer
    const char* base;                        // "", "/moved" or "/chunked" before the server paths
    QStringList lines;                       // standard output
    int exitCode;
    // These are the paths nginx logged, in the order requested; the redirect case lists the moved
    // path before its target.
    QStringList requests;
};

// "3.11" for a version file of "311".
QString announcedVersion(const QByteArray& versionFile) {
    // Blanks and line breaks are trimmed before parsing, so the installer is signed for 3.11 even
    // when renovo itself refuses the version file; an unparseable one yields an empty string.
    const auto number = renovo::DecimalNumber::parse(QString::fromLatin1(versionFile.trimmed()));
    return number ? number->hundredthText() : QString();
}

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const ServerCase& c, std::ostream* out) {
    *out << c.name;
}

class RenovoCheckTest : public testing::TestWithParam<ServerCase> {
protected:
    UpdateServer m_server;
};

TEST_P(RenovoCheckTest, ShowsRequestsAndExits) {
    const ServerCase& c = GetParam();
    // Without a running nginx every case would fail on its requests; the log explains why it did
    // not start.
    ASSERT_TRUE(m_server.nginx().running()) << m_server.nginx().errors().toStdString();
    for (auto file = c.versionFiles.begin(); file != c.versionFiles.end(); ++file)
        m_server.nginx().put(file.key(), file.value());
    // Each installer signed as the release its version file announces.
    for (const QString& path : c.installers)
        for (const renovo::Product& row : renovo::productTable())
            if (row.installerPath == path)
                m_server.publishInstaller(path, installerBytes(1000), announcedVersion(c.versionFiles.value(row.versionPath)));
    // The base goes between the server address and every path, so "/moved" and "/chunked" reach
    // nginx locations that redirect or send no Content-Length.
    m_server.configure({{"Server", m_server.nginx().baseUrl() + QString::fromLatin1(c.base)}});

    // The case's arguments, if any, give the product and the installed version.
    const RenovoRun run = m_server.run(QStringList{"--check"} + c.arguments);

    EXPECT_EQ(run.lines, c.lines) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    // The whole request log is compared, so an unexpected request, such as a signature fetch after
    // a failed download, also fails the case.
    EXPECT_EQ(m_server.nginx().requests(), c.requests);
    const bool ready = c.lines.contains("Install");
    // setup.exe must exist exactly when the run says Install, so a refused download must not leave
    // one.
    EXPECT_EQ(QFile::exists(m_server.cacheFolder() + "/setup.exe"), ready);
    if (ready) {
        QFile setup(m_server.cacheFolder() + "/setup.exe");
        ASSERT_TRUE(setup.open(QIODevice::ReadOnly));
        EXPECT_EQ(setup.readAll(), installerBytes(1000));
        // The owner's execute bit lets the installer be started from the cache.
        EXPECT_TRUE(setup.permissions() & QFile::ExeOwner);
    }
    // No partial download is ever left behind.
    EXPECT_EQ(QDir(m_server.cacheFolder()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
}

// A version file of 310 reads as 3.1, equal to the installed 3.1, so nothing is fetched.
const QStringList kScrubUpToDate = QStringList{"Scrubline 3.1"} + kConnected +
                                   QStringList{"Current version is 3.1", "No new updates."};
// The "1000 of 1000 retrieved" row needs a Content-Length; the chunked case expects it to be
// missing.
const QStringList kScrubDownloaded = QStringList{"Scrubline 3.1"} + kConnected +
                                     QStringList{"Current version is 3.11", "Downloading updates...",
                                                 "1000 of 1000 retrieved", "Download complete.", "Install"};
// The order is version file, installer, then signature; MissingInstaller shows that no signature
// is requested once the installer fails.
const QStringList kScrubDownloadRequests{"/renovo/scrubline.nfo", "/renovo/scrublineu.exe", "/renovo/scrublineu.exe.sig"};

// Blanks around the number are accepted but a trailing line break is not. A missing installer ends
// the run after its request, with no signature fetch. No arguments checks renovo's own version,
// and "Renovo for Scrubline" checks both version files in product-table order. A product with no
// table row requests nothing, a comma in the installed version fails after the announced one is
// shown, and without a Content-Length the count row is left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenovoCheckTest,
    testing::Values(
        ServerCase{"EqualVersionIsUpToDate", {"Scrubline", "3.1"}, {{"/renovo/scrubline.nfo", "310"}}, {}, "",
                   kScrubUpToDate, 0, {"/renovo/scrubline.nfo"}},
        ServerCase{"NewerVersionDownloads", {"Scrubline", "3.1"}, {{"/renovo/scrubline.nfo", "311"}},
                   {"/renovo/scrublineu.exe"}, "", kScrubDownloaded, 0, kScrubDownloadRequests},
        ServerCase{"BlanksAroundTheNumber", {"Scrubline", "3.1"}, {{"/renovo/scrubline.nfo", "  311 "}},
                   {"/renovo/scrublineu.exe"}, "", kScrubDownloaded, 0, kScrubDownloadRequests},
        ServerCase{"TrailingLineBreakIsUnreadable", {"Scrubline", "3.1"}, {{"/renovo/scrubline.nfo", "311\n"}},
                   {"/renovo/scrublineu.exe"}, "", QStringList{"Scrubline 3.1"} + kConnected, 1,
                   {"/renovo/scrubline.nfo"}},
        ServerCase{"MissingVersionFile", {"Scrubline", "3.1"}, {}, {}, "",
                   QStringList{"Scrubline 3.1"} + kConnected +
                       QStringList{"Can not find version data!  Try again later."},
                   1, {"/renovo/scrubline.nfo"}},
        ServerCase{"MissingInstaller", {"Scrubline", "3.1"}, {{"/renovo/scrubline.nfo", "311"}}, {}, "",
                   QStringList{"Scrubline 3.1"} + kConnected +
                       QStringList{"Current version is 3.11", "Downloading updates...",
                                   "Can not find version data!  Try again later."},
                   1, {"/renovo/scrubline.nfo", "/renovo/scrublineu.exe"}},
        ServerCase{"NoArgumentsChecksRenovo", {}, {{"/renovo/renovo.nfo", "101"}}, {"/renovo/renovo.exe"}, "",
                   QStringList{"Renovo! 1.0"} + kConnected +
                       QStringList{"Current version is 1.01", "Downloading updates...", "1000 of 1000 retrieved",
                                   "Download complete.", "Install"},
                   0, {"/renovo/renovo.nfo", "/renovo/renovo.exe", "/renovo/renovo.exe.sig"}},
        ServerCase{"TwoKeysInTableOrder", {"Renovo for Scrubline", "3.1"},
                   {{"/renovo/scrubline.nfo", "310"}, {"/renovo/renovo.nfo", "250"}}, {}, "",
                   QStringList{"Renovo for Scrubline 3.1"} + kConnected +
                       QStringList{"Current version is 3.1", "No new updates.", "Current version is 2.5"},
                   0, {"/renovo/scrubline.nfo", "/renovo/renovo.nfo"}},
        ServerCase{"NoKeyRequestsNothing", {"Cleaner", "3.1"}, {{"/renovo/scrubline.nfo", "311"}}, {}, "",
                   {"Cleaner 3.1", "Connecting to server..."}, 1, {}},
        ServerCase{"UnreadableInstalledVersion", {"Scrubline", "3,1"}, {{"/renovo/scrubline.nfo", "311"}}, {}, "",
                   QStringList{"Scrubline 3,1"} + kConnected + QStringList{"Current version is 3.11"}, 1,
                   {"/renovo/scrubline.nfo"}},
        ServerCase{"RedirectFollowed", {"Scrubline", "3.1"}, {{"/renovo/scrubline.nfo", "310"}}, {}, "/moved",
                   kScrubUpToDate, 0, {"/moved/renovo/scrubline.nfo", "/renovo/scrubline.nfo"}},
        ServerCase{"NoContentLengthLeavesCountUnchanged", {"Scrubline", "3.1"}, {{"/renovo/scrubline.nfo", "311"}},
                   {"/renovo/scrublineu.exe"}, "/chunked",
                   QStringList{"Scrubline 3.1"} + kConnected +
                       QStringList{"Current version is 3.11", "Downloading updates...", "Download complete.", "Install"},
                   0,
                   {"/chunked/renovo/scrubline.nfo", "/chunked/renovo/scrublineu.exe",
                    "/chunked/renovo/scrublineu.exe.sig"}}),
    [](const auto& info) { return std::string(info.param.name); });

class RenovoSignatureTest : public testing::Test {
protected:
    // Every test here is offered 3.11 against an installed 3.1, so each run tries to download.
    void SetUp() override {
        ASSERT_TRUE(m_server.nginx().running());
        m_server.nginx().put("/renovo/scrubline.nfo", "311");
        m_server.configure();
    }

    // Runs the check over an older setup.exe, which a rejected download must leave as it was.
    RenovoRun checkOverOldSetup() {
        // Creates the cache folder first, since no run has made it yet.
        QDir().mkpath(m_server.cacheFolder());
        QFile old(m_server.cacheFolder() + "/setup.exe");
        old.open(QIODevice::WriteOnly);
        old.write("old");
        old.close();
        return m_server.run({"--check", "Scrubline", "3.1"});
    }

    // Requires the refusal row to be printed last, with no Install row. The old setup.exe must
    // still read "old" and be the only non-hidden file, so neither the rejected download nor a
    // partial copy remains.
    void expectRejected(const RenovoRun& run, const char* text) {
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_FALSE(run.lines.isEmpty());
        EXPECT_EQ(run.lines.last(), text);
        EXPECT_FALSE(run.lines.contains("Install"));
        QFile setup(m_server.cacheFolder() + "/setup.exe");
        ASSERT_TRUE(setup.open(QIODevice::ReadOnly));
        EXPECT_EQ(setup.readAll(), "old");
        EXPECT_EQ(QDir(m_server.cacheFolder()).entryList(QDir::Files), QStringList{"setup.exe"});
    }

    UpdateServer m_server;
};

TEST_F(RenovoSignatureTest, SignatureOfOtherBytesDiscardsTheDownload) {
    m_server.nginx().put("/renovo/scrublineu.exe", installerBytes(1000));
    // The signature covers only the first 999 of the 1000 bytes served.
    m_server.nginx().put("/renovo/scrublineu.exe.sig", m_server.sign(installerBytes(999)));
    expectRejected(checkOverOldSetup(), "Signature invalid!  Download discarded.");
}

TEST_F(RenovoSignatureTest, MissingSignatureDiscardsTheDownload) {
    // No signature file is published, so its request gets a 404.
    m_server.nginx().put("/renovo/scrublineu.exe", installerBytes(1000));
    const RenovoRun run = checkOverOldSetup();
    expectRejected(run, "Signature missing!  Download discarded.");
    EXPECT_TRUE(run.err.contains(m_server.nginx().baseUrl() + "/renovo/scrublineu.exe.sig: HTTP status 404"))
        << run.err.toStdString();
}

// publishInstaller signs with this server's key; pointing Public Key at another server's key makes
// that signature fail.
TEST_F(RenovoSignatureTest, SignatureByAnotherKeyDiscardsTheDownload) {
    m_server.publishInstaller("/renovo/scrublineu.exe", installerBytes(1000));
    UpdateServer other;
    m_server.configure({{"Public Key", other.publicKey()}});
    expectRejected(checkOverOldSetup(), "Signature invalid!  Download discarded.");
}

// The installer starts in the caller's working folder with the variables of the language, the user's
// folders and the desktop session only: BASH_ENV, which bash runs at its start, and the rest stay behind.
TEST_F(RenovoSignatureTest, InstallStartsTheVerifiedInstallerWithAMinimalEnvironment) {
    // The script writes its environment, then its working folder and argument count, to files
    // under the test's home.
    const QString marker = m_server.home() + "/installer-ran";
    const QString bashEnvRan = m_server.home() + "/bash-env-ran";
    // This startup file leaves its own mark if any shell runs it.
    const QString bashEnv = m_server.home() + "/bash-env";
    QFile startup(bashEnv);
    ASSERT_TRUE(startup.open(QIODevice::WriteOnly));
    startup.write("touch '" + bashEnvRan.toUtf8() + "'\n");
    startup.close();
    // env runs before the echo, so once the marker exists the .env file is complete.
    const QByteArray script = "#!/bin/bash\nenv > '" + marker.toUtf8() + ".env'\necho \"$PWD $#\" > '" +
                              marker.toUtf8() + "'\n";
    m_server.publishInstaller("/renovo/scrublineu.exe", script);
    QProcessEnvironment extra;
    // BASH_ENV and ENV point at the startup file, and RENOVO_TEST_SECRET is an arbitrary variable:
    // none of them may reach the installer, while LANG, LC_TIME, DISPLAY and the bus address must.
    for (const auto& [name, value] : {std::pair{"BASH_ENV", bashEnv}, std::pair{"ENV", bashEnv},
                                      std::pair{"RENOVO_TEST_SECRET", QStringLiteral("secret")},
                                      std::pair{"LANG", QStringLiteral("C.UTF-8")},
                                      std::pair{"LC_TIME", QStringLiteral("C")},
                                      std::pair{"DISPLAY", QStringLiteral(":42")},
                                      std::pair{"DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=/nowhere")}})
        extra.insert(QString::fromLatin1(name), value);

    const RenovoRun run = m_server.run({"--check", "--install", "Scrubline", "3.1"}, extra);

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QElapsedTimer clock;
    clock.start();
    // The marker may appear only after renovo has exited, so it is polled for up to ten seconds.
    while (!QFile::exists(marker) && clock.elapsed() < 10000)
        QThread::msleep(20);
    // The shell creates the marker before echo writes into it; the pause lets the line land before
    // it is read.
    QThread::msleep(50);
    QFile ran(marker);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly)) << "the installer did not run";
    // "$PWD $#" must read the test's own working folder and 0, meaning the installer starts where
    // the caller is, with no arguments.
    EXPECT_EQ(ran.readAll().trimmed(), (QDir::currentPath() + " 0").toUtf8());
    EXPECT_FALSE(QFile::exists(bashEnvRan)) << "BASH_ENV ran inside the installer";
    QFile envFile(marker + ".env");
    ASSERT_TRUE(envFile.open(QIODevice::ReadOnly));
    QStringList names;
    // Each name is taken up to the first '='; lines without one, such as the rest of a multi-line
    // value, are skipped.
    for (const QByteArray& line : envFile.readAll().split('\n'))
        if (line.contains('='))
            names << QString::fromUtf8(line.left(line.indexOf('=')));
    for (const char* name : {"PATH", "HOME", "LANG", "LC_TIME", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        EXPECT_TRUE(names.contains(name)) << name << " missing: " << names.join(' ').toStdString();
    // bash itself sets PWD, SHLVL and _.
    names.removeAll("PWD");
    names.removeAll("SHLVL");
    names.removeAll("_");
    // Anything left must be on the allowed list or be an LC_ variable, so RENOVO_TEST_SECRET,
    // BASH_ENV and ENV all fail here if they got through.
    for (const QString& name : names)
        EXPECT_TRUE(QStringList({"PATH", "HOME", "LANG", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR",
                                 "DBUS_SESSION_BUS_ADDRESS"})
                        .contains(name) ||
                    name.startsWith("LC_"))
            << name.toStdString() << " reached the installer";
}

// Installers whose signature file does not bind them to this product and the version the server
// announced: each is discarded with its reason, and an older setup.exe stays as it was.
struct RefusedReleaseCase {
    const char* name;
    // This is the version file served for the case; "999" is announced as 9.99.
    const char* versionFile;
    // The signature file served beside the installer.
    std::function<QByteArray(UpdateServer& server, const QByteArray& installer)> signatureFile;
    const char* row;     // the third step's text
    const char* reason;  // on standard error
};

void PrintTo(const RefusedReleaseCase& c, std::ostream* out) {
    *out << c.name;
}

// The signature of the previous form: Ed25519ph over the installer's bytes alone.
QByteArray olderFormSignature(UpdateServer& server, const QByteArray& installer) {
    // Reads the signing key kept in the server's home as Base64 text.
    QFile keyFile(server.home() + "/maker.key");
    keyFile.open(QIODevice::ReadOnly);
    const QByteArray key = QByteArray::fromBase64(keyFile.readAll().trimmed());
    crypto_sign_state state;
    // libsodium's multi-part API: init, update and final_create produce an Ed25519ph signature of
    // crypto_sign_BYTES (64) bytes.
    crypto_sign_init(&state);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(installer.constData()),
                       static_cast<unsigned long long>(installer.size()));
    unsigned char signature[crypto_sign_BYTES];
    // nullptr skips the output of the signature's length.
    crypto_sign_final_create(&state, signature, nullptr, reinterpret_cast<const unsigned char*>(key.constData()));
    // Only the raw signature is returned, with none of the statement text that sign() output
    // carries.
    return QByteArray(reinterpret_cast<const char*>(signature), sizeof signature);
}

class RefusedReleaseTest : public RenovoSignatureTest, public testing::WithParamInterface<RefusedReleaseCase> {};

TEST_P(RefusedReleaseTest, DiscardsTheDownloadAndSaysWhy) {
    const RefusedReleaseCase& c = GetParam();
    // libsodium must be initialised before olderFormSignature calls it; sodium_init returns 0, or
    // 1 when it has already run, and -1 on failure.
    ASSERT_EQ(sodium_init() >= 0, true);
    // Replaces the fixture's 311 with the case's own version file.
    m_server.nginx().put("/renovo/scrubline.nfo", c.versionFile);
    m_server.nginx().put("/renovo/scrublineu.exe", installerBytes(1000));
    // Each case's signature is made over the very bytes served, so only what the signature states,
    // or how it was made, can cause the refusal.
    m_server.nginx().put("/renovo/scrublineu.exe.sig", c.signatureFile(m_server, installerBytes(1000)));
    const RenovoRun run = checkOverOldSetup();
    expectRejected(run, c.row);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.reason))) << run.err.toStdString();
}

// The cases cover a valid signature naming the wrong version or product, the previous signature
// form, a statement edited after signing, and a file that is not signed at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedReleaseTest,
    testing::Values(
        // The server announces 9.99 and serves the vendor's older signed build.
        RefusedReleaseCase{"OlderSignedBuildUnderANewerVersion", "999",
                           [](UpdateServer& s, const QByteArray& i) { return s.sign(i, "Scrubline", "3.0"); },
                           "Wrong product or version!  Download discarded.",
                           "it names the version '3.0', not 9.99 as the server announced"},
        RefusedReleaseCase{"AnotherProductsInstaller", "311",
                           [](UpdateServer& s, const QByteArray& i) { return s.sign(i, "Plume", "3.11"); },
                           "Wrong product or version!  Download discarded.",
                           "it names the product 'Plume', not Scrubline"},
        RefusedReleaseCase{"SignatureOfThePreviousForm", "311", olderFormSignature,
                           "Signature outdated!  Download discarded.",
                           "older form, made over the installer's bytes alone"},
        RefusedReleaseCase{"StatementAlteredAfterSigning", "311",
                           [](UpdateServer& s, const QByteArray& i) {
                               // The file is signed naming 3.1, then edited to name 3.11, which
                               // matches the announcement, so only verification can catch it.
                               return s.sign(i, "Scrubline", "3.1").replace("Version: 3.1\n", "Version: 3.11\n");
                           },
                           "Signature invalid!  Download discarded.", "does not verify"},
        RefusedReleaseCase{"NoSignedStatement", "311",
                           [](UpdateServer&, const QByteArray&) { return QByteArray("Product: Scrubline\n"); },
                           "Signature invalid!  Download discarded.", "is not a signed release statement"}),
    [](const auto& info) { return std::string(info.param.name); });

// Server text goes to standard error escaped: a version file that would retitle the terminal.
TEST(RenovoTerminal, ServerTextReachesStandardErrorEscaped) {
    UpdateServer server;
    ASSERT_TRUE(server.nginx().running()) << server.nginx().errors().toStdString();
    // The literal is split before 311 because a \x escape takes every hex digit that follows, so
    // 311 written right after it would join the escape.
    server.nginx().put("/renovo/scrubline.nfo", "\x1b]0;owned\x07\xe2\x80\xae" "311");
    server.configure();

    const RenovoRun run = server.run({"--check", "Scrubline", "3.1"});

    EXPECT_EQ(run.exitCode, 1);
    // No raw ESC or BEL byte may reach standard error.
    EXPECT_FALSE(run.err.contains(QChar(0x1b)) || run.err.contains(QChar(0x07))) << run.err.toStdString();
    // They must appear instead as the text \x1b and \x07.
    EXPECT_TRUE(run.err.contains("\\x1b]0;owned\\x07")) << run.err.toStdString();
}

TEST(RenovoTerminal, BadArgumentsExitWithTwo) {
    UpdateServer server;
    // The three calls pass too many arguments, an unknown option alone, and an unknown option
    // after valid ones.
    for (const QStringList& arguments : {QStringList{"--check", "a", "b", "c"}, QStringList{"--what"},
                                         QStringList{"--check", "Scrubline", "--bogus"}}) {
        const RenovoRun run = server.run(arguments);
        EXPECT_EQ(run.exitCode, 2);
        // One line that names the fault and where the help is.
        EXPECT_TRUE(run.err.endsWith("(see renovo --help)\n")) << run.err.toStdString();
        // Exactly one line break means the whole message is a single line.
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.lines.isEmpty());
    }
}

struct SetCase {
    const char* name;
    QStringList arguments;  // after --set
    int exitCode;
    const char* stored;  // the value stored afterwards under arguments[0]; nullptr: as configured
};

void PrintTo(const SetCase& c, std::ostream* out) {
    *out << c.name;
}

class RenovoSetTest : public testing::TestWithParam<SetCase> {};

TEST_P(RenovoSetTest, ChecksAndStoresTheValue) {
    const SetCase& c = GetParam();
    UpdateServer server;
    // Sets the stored Server and Public Key first, so "before" is a known value for each name
    // tried.
    server.configure({{"Server", "http://before.example"}, {"Public Key", server.publicKey()}});
    const QString before = server.storedValue(c.arguments.value(0));

    const RenovoRun run = server.run(QStringList{"--set"} + c.arguments);

    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    // A null stored value means the case expects the value read before the run.
    EXPECT_EQ(server.storedValue(c.arguments.value(0)), c.stored ? QString::fromLatin1(c.stored) : before);
    // Any refusal has to say why on standard error.
    if (c.exitCode != 0) {
        EXPECT_FALSE(run.err.isEmpty());
    }
}

// This key string is one --set accepts, as the PublicKey case shows.
const char* const kOtherKey = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";

// http and https are accepted; other schemes, a missing host, a missing scheme and any user name
// or password are refused with 2. A key is stored without its surrounding blanks, while a short or
// non-Base64 key, a non-numeric size limit and an unknown name are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenovoSetTest,
    testing::Values(SetCase{"HttpServer", {"Server", "http://update.example:8080/base"}, 0, "http://update.example:8080/base"},
                    SetCase{"HttpsServer", {"Server", "https://update.example"}, 0, "https://update.example"},
                    SetCase{"FtpServerRefused", {"Server", "ftp://update.example"}, 2, nullptr},
                    SetCase{"ServerWithoutHostRefused", {"Server", "http://"}, 2, nullptr},
                    SetCase{"NoAddressRefused", {"Server", "update.example"}, 2, nullptr},
                    SetCase{"ServerWithUserRefused", {"Server", "http://user@update.example/"}, 2, nullptr},
                    SetCase{"ServerWithPasswordRefused", {"Server", "http://user:pw@update.example/"}, 2, nullptr},
                    SetCase{"PublicKey", {"Public Key", kOtherKey}, 0, kOtherKey},
                    SetCase{"PublicKeyStoredWithoutBlanks", {"Public Key", QStringLiteral(" %1\t").arg(kOtherKey)}, 0,
                            kOtherKey},
                    SetCase{"ShortKeyRefused", {"Public Key", "AAAA"}, 2, nullptr},
                    SetCase{"KeyNotBase64Refused", {"Public Key", "not base64 at all!"}, 2, nullptr},
                    SetCase{"SizeLimit", {"Installer Size Limit", "1000000"}, 0, "1000000"},
                    SetCase{"SizeLimitNotANumberRefused", {"Installer Size Limit", "lots"}, 2, nullptr},
                    SetCase{"UnknownNameRefused", {"Path", "C:\\"}, 2, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// URL schemes are case-insensitive: a server that --set accepts is one the check can use.
TEST(RenovoTerminal, ServerAcceptedBySetIsUsedByTheCheck) {
    UpdateServer server;
    ASSERT_TRUE(server.nginx().running()) << server.nginx().errors().toStdString();
    server.nginx().put("/renovo/scrubline.nfo", "310");
    server.configure();
    // Replaces the first four characters, "http" in nginx's base address, with "HTTP".
    QString upperScheme = server.nginx().baseUrl();
    upperScheme.replace(0, 4, "HTTP");
    // The value is stored through --set, so the check reads exactly what --set accepted.
    ASSERT_EQ(server.run({"--set", "Server", upperScheme}).exitCode, 0);

    const RenovoRun run = server.run({"--check", "Scrubline", "3.1"});

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_FALSE(run.lines.isEmpty());
    // Reaching "No new updates." shows the upper-case scheme was used to fetch the version file.
    EXPECT_EQ(run.lines.last(), "No new updates.");
}

// A password in the server's address would be sent in the clear and printed by --settings: an address
// with user information, written into the hive by hand, is refused by the check, and neither shows it.
TEST(RenovoTerminal, ServerWithUserInformationIsRefusedByTheCheck) {
    UpdateServer server;
    ASSERT_TRUE(server.nginx().running()) << server.nginx().errors().toStdString();
    server.nginx().put("/renovo/scrubline.nfo", "310");
    QString withPassword = server.nginx().baseUrl();
    withPassword.insert(int(qstrlen("http://")), "user:secret@");
    server.configure({{"Server", withPassword}});

    const RenovoRun run = server.run({"--check", "Scrubline", "3.1"});

    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("user name or password")) << run.err.toStdString();
    // The password may appear in neither the error nor the --settings output.
    EXPECT_FALSE(run.err.contains("secret")) << run.err.toStdString();
    EXPECT_FALSE(run.lines.contains("No new updates."));
    const RenovoRun settings = server.run({"--settings"});
    EXPECT_FALSE(settings.lines.join('\n').contains("secret")) << settings.lines.join('\n').toStdString();
}

TEST(RenovoTerminal, SettingsPrintsEveryValue) {
    UpdateServer server;
    server.configure({{"Use Proxy", "1"}, {"Proxy", "proxy.example"}, {"Proxy Port", "3128"}});

    const RenovoRun run = server.run({"--settings"});

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Installer Size Limit was not configured, so 2147483648 is what --settings prints for it
    // here, and the rows must come in this order.
    EXPECT_EQ(run.lines, (QStringList{"Server: " + server.nginx().baseUrl(), "Public Key: " + server.publicKey(),
                                      "Installer Size Limit: 2147483648", "Use Proxy: 1", "Proxy: proxy.example",
                                      "Proxy Port: 3128"}));
}

TEST(RenovoTerminal, RefusedConnectionAndUnknownHost) {
    UpdateServer server;
    const struct {
        QString base;
        const char* text;
    } cases[] = {{QStringLiteral("http://127.0.0.1:%1").arg(freeLoopbackPort()), "Connection failed!  Try again later."},
                 {QStringLiteral("http://renovo-update.invalid"), "Connection failed!  Verify Internet connection."}};
    for (const auto& c : cases) {
        server.configure({{"Server", c.base}});
        const RenovoRun run = server.run({"--check", "Scrubline", "3.1"});
        EXPECT_EQ(run.lines, (QStringList{"Scrubline 3.1", "Connecting to server...", c.text})) << c.base.toStdString();
        EXPECT_EQ(run.exitCode, 1);
    }
}

TEST(RenovoTerminal, ProxyFromTheSettingsCarriesTheRequests) {
    UpdateServer server;
    TinyProxy proxy;
    ASSERT_TRUE(proxy.running());
    server.nginx().put("/renovo/scrubline.nfo", "310");
    // Use Proxy turns on the proxy named by Proxy and Proxy Port.
    server.configure({{"Use Proxy", "1"}, {"Proxy", "127.0.0.1"}, {"Proxy Port", QString::number(proxy.port())}});

    const RenovoRun run = server.run({"--check", "Scrubline", "3.1"});

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.lines.last(), "No new updates.");
    // Through a proxy the request line carries the absolute address, so the proxy's log holds the
    // full URL.
    EXPECT_TRUE(proxy.log().contains("GET " + server.nginx().baseUrl() + "/renovo/scrubline.nfo"))
        << proxy.log().toStdString();
}

}  // namespace
