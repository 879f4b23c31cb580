// Speed of the picture scan of an HTML mail body (the rewriting of local picture links to "cid:"
// references) as the number of picture tags grows. Prints the time per tag at each size; a time
// per tag that stays flat while the body grows means the scan is linear. Asserts nothing.
//
// The body mixes what mail bodies hold: text and markup between the pictures, distinct tags of
// pictures that exist, tags repeated word for word, pictures that are missing, links that are
// already "cid:" references and upper-case tags. The pictures are real files in a temporary
// folder. Usage: bench_picture_scan [tags...]   (default 2000 20000 100000)
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mail/send/html_body.h"
#include "platform/paths.h"
#include "tests/support/temp_home.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPictureFiles = 40;

std::string MakeBody(size_t tags) {
    std::string body = "<html><body>\r\n";
    for (size_t i = 0; i < tags; ++i) {
        const std::string file = "pic" + std::to_string(i % kPictureFiles) + ".gif";
        body += "<p>Line " + std::to_string(i) + " of the price list.</p>";
        switch (i % 10) {
        case 0:
            body += "<img src=\"gone" + std::to_string(i) + ".gif\">";
            break;
        case 1:
            body += "<img src=\"cid:" + file + "\">";
            break;
        case 2:
            body += "<img src=\"pic0.gif\" alt=\"logo\">";
            break;
        case 3:
            body += "<IMG SRC=\"" + file + "\" alt=\"" + std::to_string(i) + "\">";
            break;
        default:
            body += "<img src=\"" + file + "\" alt=\"item " + std::to_string(i) + "\">";
            break;
        }
        body += "\r\n";
    }
    return body + "</body></html>\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<size_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::stoul(argv[i]));
    if (sizes.empty()) sizes = {2000, 20000, 100000};

    const test_support::TempFolder scratch("picture-scan");
    const std::string folder = scratch.Path() + "/";
    for (int i = 0; i < kPictureFiles; ++i) {
        if (!test_support::WriteFile(folder + "pic" + std::to_string(i) + ".gif", "GIF")) return 2;
    }

    std::printf("%10s %12s %10s %10s %12s\n", "tags", "body bytes", "added", "reports",
                "us per tag");
    for (const size_t tags : sizes) {
        std::string body = MakeBody(tags);
        const size_t bytes = body.size();
        size_t added = 0, reports = 0;
        const kestrom::PictureHooks hooks{
            [](const std::string& path) { return platform::FileExists(path); },
            [&](const std::string&) { ++reports; },
            [&](const std::string&, const std::string&) {
                ++added;
                return kestrom::AddPictureResult::Added;
            }};
        const auto start = Clock::now();
        kestrom::EmbedLinkedPictures(body, folder, hooks);
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        std::printf("%10zu %12zu %10zu %10zu %12.2f\n", tags, bytes, added, reports, us / tags);
        std::fflush(stdout);
    }
    return 0;
}
