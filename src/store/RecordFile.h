// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

// Placeholder: the record-file primitives (bind, open, create, seek, at end, read,
// write, close, erase), TPlayerRec with its 36-byte encoding, EInOutError and the
// pending error code. The roster work replaces this file.
#include <cstdint>
#include <stdexcept>
#include <string>

class EInOutError : public std::runtime_error {
public:
    EInOutError(int code, const std::string &message) : std::runtime_error(message), Code(code) {}
    int ErrorCode() const { return Code; }

private:
    int Code;
};

class TRecordFile {
public:
    TRecordFile() = default;
    TRecordFile(const TRecordFile &) = delete;
    TRecordFile &operator=(const TRecordFile &) = delete;
};
