#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// Two zip readers we did not write: Info-ZIP's "unzip -t" and Python's zipfile module.

// One entry as Python's zipfile reads it: names, sizes and DOS time from the directory, and the CRC
// of the data it inflated (zipfile checks it against the stored one and fails on a mismatch).
struct PythonZipEntry {
    QString name;
    qint64 size = 0;
    quint32 crc = 0;
    QString dateTime;  // "yyyy-MM-dd hh:mm:ss"
    bool utf8Flag = false;
};

inline QString runPython(const QString& script, const QStringList& args, int* exitCode = nullptr) {
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + args);
    python.waitForFinished(600000);
    if (exitCode)
        *exitCode = python.exitStatus() == QProcess::NormalExit ? python.exitCode() : -1;
    return QString::fromUtf8(python.readAll());
}

// The entries of the archive; error receives Python's complaint when it cannot read it all.
inline QList<PythonZipEntry> pythonZipEntries(const QString& archive, QString* error) {
    static const QString script = QStringLiteral(R"(
import sys, zipfile, json, zlib
out = []
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        c = 0
        with z.open(i) as f:
            while True:
                b = f.read(1 << 20)
                if not b:
                    break
                c = zlib.crc32(b, c)
        out.append(dict(name=i.filename, size=i.file_size, crc=c, stored=i.CRC,
                        date="%04d-%02d-%02d %02d:%02d:%02d" % i.date_time, utf8=bool(i.flag_bits & 0x800)))
print(json.dumps(out))
)");
    int code = 0;
    const QString output = runPython(script, {archive}, &code);
    QList<PythonZipEntry> entries;
    if (code != 0) {
        *error = output;
        return entries;
    }
    for (const QJsonValue& value : QJsonDocument::fromJson(output.toUtf8()).array()) {
        const QJsonObject o = value.toObject();
        if (o.value(QStringLiteral("crc")).toInteger() != o.value(QStringLiteral("stored")).toInteger())
            *error = QStringLiteral("CRC differs for ") + o.value(QStringLiteral("name")).toString();
        entries.append({o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("size")).toInteger(),
                        quint32(o.value(QStringLiteral("crc")).toInteger()), o.value(QStringLiteral("date")).toString(),
                        o.value(QStringLiteral("utf8")).toBool()});
    }
    return entries;
}

// "unzip -t": true when every entry tests OK; output receives what it printed.
inline bool unzipTestPasses(const QString& archive, QString* output) {
    QProcess unzip;
    unzip.setProcessChannelMode(QProcess::MergedChannels);
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    unzip.waitForFinished(600000);
    *output = QString::fromLocal8Bit(unzip.readAll());
    return unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
}
