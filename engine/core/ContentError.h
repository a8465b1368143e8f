#pragma once
// Bad authored content: a message naming the file, the JSON path and the fault.
#include <stdexcept>
#include <string>

namespace engine {

class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string path, std::string fault)
        : std::runtime_error(file + ": " + (path.empty() ? "/" : path) + ": " + fault),
          file_(std::move(file)),
          path_(std::move(path)),
          fault_(std::move(fault)) {}
    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }
    const std::string& fault() const { return fault_; }

private:
    std::string file_, path_, fault_;
};

}  // namespace engine
