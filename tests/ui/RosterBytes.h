// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "ErrorBox.h"
#include "RecordFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Test helpers that write and read PlayRec.inf byte by byte, independently of the
// roster code, so a test sees the file exactly as it lies on disk.
namespace RosterBytes {

using Rec = std::pair<std::string, std::int32_t>;

inline QByteArray Encode(const std::vector<Rec> &recs) {
    QByteArray bytes;
    for (const auto &[name, score] : recs) {
        QByteArray rec(36, '\0');
        const int len = static_cast<int>(std::min<std::size_t>(name.size(), 30));
        rec[0] = static_cast<char>(len);
        for (int i = 0; i < len; ++i) {
            rec[1 + i] = name[static_cast<std::size_t>(i)];
        }
        const auto u = static_cast<std::uint32_t>(score);
        for (int i = 0; i < 4; ++i) {
            rec[32 + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
        }
        bytes += rec;
    }
    return bytes;
}

inline void Write(const std::vector<Rec> &recs) {
    QFile file(QStringLiteral("PlayRec.inf"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(Encode(recs));
    }
}

// Every whole record in file order; none when the file is missing (exists says so).
inline std::vector<Rec> Read(bool *exists = nullptr) {
    std::vector<Rec> recs;
    QFile file(QStringLiteral("PlayRec.inf"));
    if (exists != nullptr) {
        *exists = file.exists();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return recs;
    }
    const QByteArray bytes = file.readAll();
    for (qsizetype at = 0; at + 36 <= bytes.size(); at += 36) {
        const int len = static_cast<unsigned char>(bytes[at]);
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) {
            u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 32 + i]))
                 << (8 * i);
        }
        recs.emplace_back(std::string(bytes.constData() + at + 1, static_cast<std::size_t>(len)),
                          static_cast<std::int32_t>(u));
    }
    return recs;
}

inline qint64 Size() {
    return QFile(QStringLiteral("PlayRec.inf")).size();
}

// Each test runs in a fresh empty directory, since the roster lies in the current one.
class TWorkDir {
public:
    TWorkDir() : Old(QDir::currentPath()) { QDir::setCurrent(Dir.path()); }
    ~TWorkDir() { QDir::setCurrent(Old); }
    TWorkDir(const TWorkDir &) = delete;
    TWorkDir &operator=(const TWorkDir &) = delete;
    bool IsValid() const { return Dir.isValid(); }

private:
    QTemporaryDir Dir;
    QString Old;
};

// What every case against the roster file needs: a fresh work folder, the error boxes
// collected in Messages, and afterwards the roster code's fault hook cleared and its
// buffer size as it was at RememberBuffer() (a case may shrink it to reach a seam).
class TRosterCase {
protected:
    void RememberBuffer() { DefaultBuffer = RecordFaults::BufferRecords(); }

    bool BeginCase() {
        Work = std::make_unique<TWorkDir>();
        if (!Work->IsValid()) {
            return false;
        }
        Messages.clear();
        ErrorBox::SetHook([this](const QString &m) { Messages << m; });
        return true;
    }

    // From here on the record layer's nth read fails with err.
    static void FailRead(int nth, int err) {
        RecordFaults::SetHook(
            [nth, err, reads = 0](RecordFaults::TStep step, const std::string &) mutable {
                RecordFaults::TFault fault;
                if (step == RecordFaults::TStep::Read && ++reads == nth) {
                    fault.Errno = err;
                }
                return fault;
            });
    }

    void EndCase() {
        RecordFaults::SetHook({});
        RecordFaults::SetBufferRecords(DefaultBuffer);
        ErrorBox::SetHook({});
        Work.reset();
    }

    std::unique_ptr<TWorkDir> Work;
    QStringList Messages;
    std::size_t DefaultBuffer = 0;
};

} // namespace RosterBytes
