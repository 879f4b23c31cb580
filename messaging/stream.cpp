/*
 * Runs the stream object's calls. Open clears the data and Write replaces it, both only on an open
 * stream. SetCharset keeps a name only after a trial conversion through iconv. SaveToFile hands
 * the bytes to the atomic file writer and turns the failed step and its errno into a text that
 * names the path and the system's error message.
 */
#include "messaging/stream.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "platform/atomic_file.h"

namespace messaging {
namespace {

// Does the character set write printable US-ASCII text and CR LF as the same bytes?
bool AgreesWithAscii(const std::string& name) {
    // The converter goes from US-ASCII to the named set, so a name iconv does not know fails here
    // and gives false.
    iconv_t converter = iconv_open(name.c_str(), "US-ASCII");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    std::string sample = "\r\n";
    // The sample is CR LF plus every byte from space to tilde, 97 bytes. The output room of four
    // bytes each plus 16 also fits wide encodings, so UTF-16 output is produced in full and then
    // fails the comparison below rather than the conversion.
    for (char c = 0x20; c < 0x7f; ++c) sample += c;
    std::string converted(sample.size() * 4 + 16, '\0');
    char* in = sample.data();
    std::size_t in_left = sample.size();
    char* out = converted.data();
    std::size_t out_left = converted.size();
    std::size_t result = iconv(converter, &in, &in_left, &out, &out_left);
    if (result != static_cast<std::size_t>(-1)) {
        result = iconv(converter, nullptr, nullptr, &out, &out_left);  // any closing shift sequence
    }
    iconv_close(converter);
    // A failed call or unconverted input left over counts as disagreement.
    if (result == static_cast<std::size_t>(-1) || in_left != 0) return false;
    converted.resize(converted.size() - out_left);
    return converted == sample;
}

Status FileFailure(const std::string& what, const std::string& path, int error) {
    return Status::Failure(what + " " + path + ": " + std::strerror(error));
}

}  // namespace

// Opening again drops whatever an earlier message left behind.
Status Stream::Open() {
    open_ = true;
    data_.clear();
    return {};
}

Status Stream::SetCharset(std::string_view name) {
    std::string wanted(name);
    if (wanted.empty()) return Status::Failure("The character set name is empty");
    // On refusal charset_ keeps its earlier name.
    if (!AgreesWithAscii(wanted)) {
        return Status::Failure("The character set \"" + wanted +
                               "\" is unknown or does not keep US-ASCII text as it is");
    }
    charset_ = wanted;
    return {};
}

Status Stream::Write(std::string bytes) {
    if (!open_) return Status::Failure("The stream is not open");
    data_ = std::move(bytes);
    return {};
}

Status Stream::SaveToFile(const std::string& path, std::int32_t options) const {
    if (!open_) return Status::Failure("The stream is not open");
    // Only the two SAVETOFILE options are accepted; any other value, such as 0, fails before any
    // file is touched.
    if (options != kSaveCreateNotExist && options != kSaveCreateOverWrite) {
        return Status::Failure("Unknown save option " + std::to_string(options));
    }
    if (path.empty()) return Status::Failure("No file name was given");
    // The file gets mode 0666 less the umask. CreateNotExist maps to Keep, which never touches an
    // existing file.
    const platform::AtomicWriteOutcome written = platform::WriteFileAtomically(
        path, data_, 0666,
        options == kSaveCreateNotExist ? platform::ExistingFile::Keep
                                       : platform::ExistingFile::Replace);
    using Step = platform::AtomicWriteOutcome::Step;
    switch (written.failed) {
    case Step::None:
        return {};
    case Step::Create:
        return FileFailure("Could not create the file", path, written.error);
    case Step::Write:
        return FileFailure("Could not write the file", path, written.error);
    // Keep reports an existing target as EEXIST at the placing step, which gets its own text; any
    // other placing error reads as a write failure.
    case Step::Place:
        return written.error == EEXIST
                   ? Status::Failure("The file already exists: " + path)
                   : FileFailure("Could not write the file", path, written.error);
    }
    return {};
}

}  // namespace messaging
