// Driver for compilers without libFuzzer: runs the target on every file of the folders (or the
// files) named, then on inputs made by mutating them with a fixed seed, for a bounded count and
// time. Usage: fuzz_mail_list_reader [-runs=N] [-max_total_time=S] <folder or file>...
#include <chrono>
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

namespace {

void Run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One mutation: flip, insert or delete bytes, favouring the bytes the grammar cares about, or
// splice in a part of another input.
std::string Mutate(std::string input, const std::vector<std::string>& corpus, std::mt19937_64& rng) {
    static const char kSpecial[] = {'"', ',', '\r', '\n', '\t', ' ', '\x1a', '\0', 'a', '@'};
    const auto pick_byte = [&] {
        return rng() % 4 == 0 ? static_cast<char>(rng() % 256) : kSpecial[rng() % sizeof kSpecial];
    };
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = input.empty() ? 0 : rng() % (input.size() + 1);
        switch (rng() % 5) {
            case 0:
                if (at < input.size()) input[at] = pick_byte();
                break;
            case 1: input.insert(input.begin() + static_cast<long>(at), pick_byte()); break;
            case 2:
                if (at < input.size()) input.erase(at, 1 + rng() % 4);
                break;
            case 3: input.insert(at, std::string(1 + rng() % 2000, pick_byte())); break;
            default: {
                const std::string& other = corpus[rng() % corpus.size()];
                if (other.empty()) break;
                const std::size_t from = rng() % other.size();
                input.insert(at, other.substr(from, 1 + rng() % 200));
                break;
            }
        }
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 20000;
    double seconds = 10;
    std::vector<std::string> corpus;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-runs=", 0) == 0) {
            runs = std::atol(arg.c_str() + 6);
        } else if (arg.rfind("-max_total_time=", 0) == 0) {
            seconds = std::atof(arg.c_str() + 16);
        } else if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file()) corpus.push_back(ReadFile(entry.path()));
        } else {
            corpus.push_back(ReadFile(arg));
        }
    }
    for (const auto& input : corpus) Run(input);
    std::printf("replayed %zu inputs\n", corpus.size());
    if (corpus.empty()) corpus.emplace_back();

    std::mt19937_64 rng(20240601);
    const auto start = std::chrono::steady_clock::now();
    long done = 0;
    for (; done < runs; ++done) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) break;
        Run(Mutate(corpus[rng() % corpus.size()], corpus, rng));
    }
    std::printf("ran %ld mutated inputs\n", done);
    return 0;
}
