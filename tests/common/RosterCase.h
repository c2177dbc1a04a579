// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "FaultCalls.h"
#include "ImmutableFile.h"
#include "IoError.h"
#include "PlayerFile.h"
#include "RecordFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstddef>
#include <initializer_list>

// What every case against the roster file needs, in every test folder: the roster lies in
// the current folder, so each case gets a fresh empty one, and the record layer's state
// that a case may change to reach a seam (its fault hook, a pending I/O error code) is as
// the case found it when the case ends.
namespace RosterCase {

// A fresh, empty current folder for one case; the old one is current again and the
// folder removed at the end. A folder that cannot be made fails the case.
class TScratchDir {
public:
    TScratchDir() : Previous(QDir::currentPath()) {
        QVERIFY(Dir.isValid());
        QVERIFY(QDir::setCurrent(Dir.path()));
        Entered = true;
    }
    ~TScratchDir() {
        for (const char *name : {kRosterFileName, kScratchFileName})
            SetImmutable(name, false); // a case may have left the flag on
        QDir::setCurrent(Previous);
    }
    TScratchDir(const TScratchDir &) = delete;
    TScratchDir &operator=(const TScratchDir &) = delete;
    QString Path() const { return Dir.path(); }
    // True once the fresh folder is the current one.
    bool IsValid() const { return Entered; }

private:
    QString Previous;
    QTemporaryDir Dir;
    bool Entered = false;
};

// One case's roster: a fresh current folder, no I/O error code left pending by an earlier
// case, and at the end the fault hook gone.
class TCase {
public:
    TCase() { IOResult(); }
    ~TCase() { RecordFaults::SetHook({}); }
    TCase(const TCase &) = delete;
    TCase &operator=(const TCase &) = delete;
    QString Path() const { return Dir.Path(); }
    bool IsValid() const { return Dir.IsValid(); }

private:
    TScratchDir Dir;
};

// The `_data()` rows of a case that runs at several record-buffer sizes: the column
// "bufferRecords", a row "N-record buffer" for each size and "default buffer".
inline void BufferRows(std::initializer_list<int> records) {
    QTest::addColumn<int>("bufferRecords");
    for (const int n : records)
        QTest::addRow("%d-record buffer", n) << n;
    QTest::newRow("default buffer") << int(kDefaultBufferRecords);
}

} // namespace RosterCase
