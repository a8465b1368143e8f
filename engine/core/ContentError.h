#pragma once
// Bad authored content: a message naming the file, the JSON path and the
// fault, and the kind of fault, for the code that answers some kinds
// differently (a missing asset file is reported where it is referenced).
// Callers tell faults apart by kind, never by the text of the message.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace engine {

class ContentError : public std::runtime_error {
public:
    enum Kind : uint8_t {
        MissingFile,      // no such file, or it cannot be read
        MalformedFile,    // not JSON, or not a file of its format (a damaged sound or font)
        BadValue,         // a value of the wrong kind, shape or range, or a required one missing
        UnknownName,      // a type, field, key, template, asset, object or operation not known
        BrokenInvariant,  // each value may be fine, but together they break a rule of the data
    };

    ContentError(Kind kind, std::string file, std::string path, std::string fault)
        : std::runtime_error(file + ": " + (path.empty() ? "/" : path) + ": " + fault),
          kind_(kind),
          file_(std::move(file)),
          path_(std::move(path)),
          fault_(std::move(fault)) {}
    Kind kind() const { return kind_; }
    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }
    const std::string& fault() const { return fault_; }

private:
    Kind kind_;
    std::string file_, path_, fault_;
};

}  // namespace engine
