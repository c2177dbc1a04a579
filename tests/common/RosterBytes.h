// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "ErrorBox.h"
#include "FaultCalls.h"
#include "RecordFile.h"
#include "RosterCodec.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Test helpers that write and read PlayRec.inf byte by byte, independently of the
// roster code, so a test sees the file exactly as it lies on disk.
namespace RosterBytes {

using Rec = RosterCodec::TRec;

inline QByteArray Encode(const std::vector<Rec> &recs) {
    const std::string bytes = RosterCodec::Encode(recs);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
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
    return RosterCodec::Decode(std::string_view(bytes.constData(), std::size_t(bytes.size())));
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
    void RememberBuffer() { DefaultBuffer = RecordBufferSize(); }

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
        SetRecordBufferSize(DefaultBuffer);
        ErrorBox::SetHook({});
        Work.reset();
    }

    std::unique_ptr<TWorkDir> Work;
    QStringList Messages;
    std::size_t DefaultBuffer = 0;
};

} // namespace RosterBytes
