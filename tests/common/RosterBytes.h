// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "ErrorBox.h"
#include "FaultCalls.h"
#include "RecordFile.h"
#include "RosterCase.h"
#include "RosterCodec.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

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

// What every case of a dialog against the roster file needs: RosterCase's fresh folder
// and record-layer state (the buffer size back at what the case found, the fault hook
// cleared), and the error boxes collected in Messages.
class TRosterCase {
protected:
    bool BeginCase() {
        Work = std::make_unique<RosterCase::TCase>();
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
        ErrorBox::SetHook({});
        Work.reset();
    }

    std::unique_ptr<RosterCase::TCase> Work;
    QStringList Messages;
};

} // namespace RosterBytes
