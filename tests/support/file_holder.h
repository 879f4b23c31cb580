// Holds a file open the way another program would (an exclusive flock, as platform/exclusive_file.h
// takes it), until destroyed. The file is created when missing.
#pragma once

#include <string>

#include "platform/file_descriptor.h"

namespace test_support {

class FileHolder {
public:
    explicit FileHolder(const std::string& path);
    bool Holding() const { return fd_.Valid(); }

private:
    platform::FileDescriptor fd_;
};

}  // namespace test_support
