// Driver for compilers without libFuzzer: runs the target on every file of the folders (or the
// files) named, then on inputs made by mutating them with a fixed seed, for a bounded count and
// time. It takes the libFuzzer options a fuzz test passes and ignores the others:
//   fuzz_<name> [-runs=N] [-max_total_time=S] [-max_len=B] [-dict=FILE] [-artifact_prefix=P]
//               <folder or file>...
// When an input makes the target fail (abort, crash or a sanitizer report), it is written to
// P + "crash-input" (P defaults to the current folder) so the failure can be replayed.
// A dictionary (libFuzzer's format: one "token" a line, with \\, \" and \xNN escapes) gives the
// tokens that mutations insert whole, so a target whose grammar has keywords reaches them.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size);
// Present when the program runs under a sanitizer.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

struct Options {
    std::string artifact_prefix = "./";
    long runs = 20000;
    double seconds = 10;
    std::size_t max_len = 1 << 20;
    std::vector<std::string> corpus;
    std::vector<std::string> dictionary;
};

// The input being run and where it goes if the run fails; the handlers only read them.
const std::string* current_input = nullptr;
std::string crash_path;

void SaveCurrentInput() {
    if (current_input == nullptr || crash_path.empty()) return;
    const int fd = ::open(crash_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const char* data = current_input->data();
    std::size_t left = current_input->size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n <= 0) break;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
    static const char kNote[] = "the failing input is saved\n";
    (void)!::write(2, kNote, sizeof kNote - 1);
}

void OnFatalSignal(int signal_number) {
    SaveCurrentInput();
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

void SaveInputsOfFailedRuns(const std::string& artifact_prefix) {
    crash_path = artifact_prefix + "crash-input";
    for (const int signal_number : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        ::signal(signal_number, OnFatalSignal);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(SaveCurrentInput);
}

void Run(const std::string& input) {
    current_input = &input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    current_input = nullptr;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The tokens of a dictionary file; lines without a quoted token (comments, blanks) are skipped.
std::vector<std::string> ReadDictionary(const std::string& path) {
    std::vector<std::string> tokens;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read the dictionary %s\n", path.c_str());
        std::exit(2);
    }
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
        std::string token;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] != '\\' || i + 1 >= close) {
                token += line[i];
            } else if (line[i + 1] == 'x' && i + 3 < close && HexValue(line[i + 2]) >= 0 &&
                       HexValue(line[i + 3]) >= 0) {
                token += static_cast<char>(HexValue(line[i + 2]) * 16 + HexValue(line[i + 3]));
                i += 3;
            } else {
                token += line[++i];
            }
        }
        if (!token.empty()) tokens.push_back(std::move(token));
    }
    return tokens;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-runs=", 0) == 0) {
            options.runs = std::atol(arg.c_str() + 6);
        } else if (arg.rfind("-max_total_time=", 0) == 0) {
            options.seconds = std::atof(arg.c_str() + 16);
        } else if (arg.rfind("-max_len=", 0) == 0) {
            options.max_len = static_cast<std::size_t>(std::atol(arg.c_str() + 9));
        } else if (arg.rfind("-artifact_prefix=", 0) == 0) {
            options.artifact_prefix = arg.substr(17);
        } else if (arg.rfind("-dict=", 0) == 0) {
            options.dictionary = ReadDictionary(arg.substr(6));
        } else if (arg.rfind("-", 0) == 0) {
            continue;  // a libFuzzer option this driver has no use for
        } else if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file()) options.corpus.push_back(ReadFile(entry.path()));
        } else {
            options.corpus.push_back(ReadFile(arg));
        }
    }
    return options;
}

// One mutation: flip, insert or delete bytes, favouring bytes that grammars of text care about,
// insert a dictionary token, or splice in a part of another input.
std::string Mutate(std::string input, const Options& options, std::mt19937_64& rng) {
    static const char kSpecial[] = {'"', ',',    ';',  '<', '>', '\r', '\n',   '\t',
                                    ' ', '\x1a', '\0', 'a', '@', '\\', '\x80', '\xff'};
    const auto pick_byte = [&] {
        return rng() % 4 == 0 ? static_cast<char>(rng() % 256) : kSpecial[rng() % sizeof kSpecial];
    };
    const auto& corpus = options.corpus;
    const auto& dictionary = options.dictionary;
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = input.empty() ? 0 : rng() % (input.size() + 1);
        switch (rng() % (dictionary.empty() ? 5 : 7)) {
        case 0:
            if (at < input.size()) input[at] = pick_byte();
            break;
        case 1:
            input.insert(input.begin() + static_cast<long>(at), pick_byte());
            break;
        case 2:
            if (at < input.size()) input.erase(at, 1 + rng() % 4);
            break;
        case 3:
            input.insert(at, std::string(1 + rng() % 2000, pick_byte()));
            break;
        case 4: {
            const std::string& other = corpus[rng() % corpus.size()];
            if (other.empty()) break;
            const std::size_t from = rng() % other.size();
            input.insert(at, other.substr(from, 1 + rng() % 200));
            break;
        }
        case 5:
            input.insert(at, dictionary[rng() % dictionary.size()]);
            break;
        default: {
            const std::string& token = dictionary[rng() % dictionary.size()];
            if (at < input.size()) input.replace(at, token.size(), token);
            break;
        }
        }
    }
    if (input.size() > options.max_len) input.resize(options.max_len);
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    Options options = ParseOptions(argc, argv);
    SaveInputsOfFailedRuns(options.artifact_prefix);
    for (const auto& input : options.corpus) Run(input);
    std::printf("replayed %zu inputs\n", options.corpus.size());
    if (options.corpus.empty()) options.corpus.emplace_back();

    std::mt19937_64 rng(20240601);
    const auto start = std::chrono::steady_clock::now();
    long done = 0;
    for (; done < options.runs; ++done) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
            options.seconds) {
            break;
        }
        const std::string& seed = options.corpus[rng() % options.corpus.size()];
        Run(Mutate(seed, options, rng));
    }
    std::printf("ran %ld mutated inputs\n", done);
    return 0;
}
