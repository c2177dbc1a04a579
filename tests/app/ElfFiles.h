// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The programs, shared objects and object files under a folder, and the library search
// path (DT_RPATH, DT_RUNPATH) each one names, as readelf shows it.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace ElfFiles {

// The ELF files under `root` whose type (e_type) is one of `types`, as paths relative to
// it, sorted.
inline QStringList OfTypesUnder(const QString &root, std::initializer_list<int> types) {
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isSymLink()) {
            continue;
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray head = f.read(18);
        if (head.size() < 18 || !head.startsWith("\x7f"
                                                 "ELF")) {
            continue;
        }
        // e_type, in the file's own byte order (EI_DATA 1: little end first).
        const auto lo = static_cast<unsigned char>(head[head[5] == 1 ? 16 : 17]);
        const auto hi = static_cast<unsigned char>(head[head[5] == 1 ? 17 : 16]);
        const int type = lo | (hi << 8);
        if (std::find(types.begin(), types.end(), type) != types.end()) {
            found << QDir(root).relativeFilePath(path);
        }
    }
    found.sort();
    return found;
}

constexpr int kObjectFile = 1;
constexpr int kExecutable = 2;
constexpr int kSharedObject = 3;

// Executables and shared objects (not object files or archives) under `root`, as paths
// relative to it, sorted.
inline QStringList ProgramsUnder(const QString &root) {
    return OfTypesUnder(root, {kExecutable, kSharedObject});
}

// Object files (not archives) under `root`, as paths relative to it, sorted.
inline QStringList ObjectFilesUnder(const QString &root) {
    return OfTypesUnder(root, {kObjectFile});
}

// The entries of every RPATH and RUNPATH of `file` in order, empty entries kept; no value
// when readelf cannot read it (`error` then says why).
inline std::optional<QStringList> SearchPath(const QString &file, QString *error) {
    QProcess readelf;
    readelf.setProcessChannelMode(QProcess::MergedChannels);
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"), file});
    if (!readelf.waitForFinished(120000) || readelf.exitStatus() != QProcess::NormalExit ||
        readelf.exitCode() != 0) {
        *error = QStringLiteral("readelf -d %1: %2 %3")
                     .arg(file, readelf.errorString(), QString::fromLocal8Bit(readelf.readAll()));
        return std::nullopt;
    }
    const QString dynamic = QString::fromLocal8Bit(readelf.readAll());
    // e.g. " 0x000000000000001d (RUNPATH)            Library runpath: [$ORIGIN:/opt/lib]"
    static const QRegularExpression tag(
        QStringLiteral("\\((?:RPATH|RUNPATH)\\)\\s+Library r(?:un)?path: \\[([^\\]\\n]*)\\]"));
    QStringList entries;
    for (QRegularExpressionMatchIterator m = tag.globalMatch(dynamic); m.hasNext();) {
        entries << m.next().captured(1).split(QLatin1Char(':'));
    }
    return entries;
}

} // namespace ElfFiles
